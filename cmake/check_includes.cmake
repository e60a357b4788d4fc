# Fails when a source of the engine or of the stand-in layers includes a file
# by a relative path that climbs out of its folder ("../"): such an include
# would step around the layers' include roots.
file(GLOB_RECURSE sources ${SOURCE_DIR}/morlith/*.h ${SOURCE_DIR}/morlith/*.cpp
  ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/platform/*.cc
  ${SOURCE_DIR}/libraries/*.h ${SOURCE_DIR}/libraries/*.cpp)
set(bad "")
foreach(f ${sources})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\./")
  if(lines)
    list(APPEND bad "${f}: ${lines}")
  endif()
endforeach()
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "Includes that climb out of their folder:\n${bad}")
endif()
