# Fails when a source of the engine, the platform or the libraries includes a
# file by a relative path that climbs out of its folder ("../"): such an
# include would step around the layers' include roots. Also fails when a
# source of the engine (morlith/) includes a library's internal header: a
# library's interface is the headers at the top of its folder, its sub-folders
# are its own (tests may include them).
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

file(GLOB_RECURSE engine_sources ${SOURCE_DIR}/morlith/*.h ${SOURCE_DIR}/morlith/*.cpp)
set(inside "")
foreach(f ${engine_sources})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"libraries/[a-z]+/[a-z_]+/")
  if(lines)
    list(APPEND inside "${f}: ${lines}")
  endif()
endforeach()
if(inside)
  string(REPLACE ";" "\n" inside "${inside}")
  message(FATAL_ERROR "Engine sources that include a library's internal header:\n${inside}")
endif()
