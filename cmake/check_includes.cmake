# Fails when a source of the engine, the platform or the libraries includes a
# file by a relative path that climbs out of its folder ("../"): such an
# include would step around the layers' include roots. Also fails when a
# source of the engine (morlith/) includes a library's internal header: a
# library's interface is the headers at the top of its folder, its sub-folders
# are its own (tests may include them).

# Fails with `what` and every line of the files after it that matches `regex`.
function(refuse_includes what regex)
  set(bad "")
  foreach(f ${ARGN})
    file(STRINGS ${f} lines REGEX "${regex}")
    if(lines)
      list(APPEND bad "${f}: ${lines}")
    endif()
  endforeach()
  if(bad)
    string(REPLACE ";" "\n" bad "${bad}")
    message(FATAL_ERROR "${what}:\n${bad}")
  endif()
endfunction()

file(GLOB_RECURSE engine_sources ${SOURCE_DIR}/morlith/*.h ${SOURCE_DIR}/morlith/*.cpp)
file(GLOB_RECURSE lower_sources ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp
  ${SOURCE_DIR}/platform/*.cc ${SOURCE_DIR}/libraries/*.h ${SOURCE_DIR}/libraries/*.cpp)
refuse_includes("Includes that climb out of their folder" "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\./"
  ${engine_sources} ${lower_sources})
refuse_includes("Engine sources that include a library's internal header"
  "^[ \t]*#[ \t]*include[ \t]*\"libraries/[a-z]+/[a-z_]+/" ${engine_sources})
