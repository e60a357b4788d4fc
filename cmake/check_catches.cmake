# Fails when a source of the engine (morlith/) catches an exception anywhere
# but in the shared export guard (core/page/common.h: guarded and its quiet
# form) or in the script functions' guard (imaging/script/script_functions.h,
# which turns what our code raises into an interpreter error and lets the
# interpreter's own unwinding go on). Everything else runs under those guards,
# so no export skips what they do (the thread pool's call scope among it) and
# no failure text is set by hand; cleanup on the way out is the owners' (a
# unique_ptr, a destructor), not a catch.

file(GLOB_RECURSE engine_sources ${SOURCE_DIR}/morlith/*.h ${SOURCE_DIR}/morlith/*.cpp)
list(REMOVE_ITEM engine_sources ${SOURCE_DIR}/morlith/core/page/common.h
  ${SOURCE_DIR}/morlith/imaging/script/script_functions.h)
set(bad "")
foreach(f ${engine_sources})
  # A catch clause: the word catch followed by its parenthesis, outside a
  # line comment.
  file(STRINGS ${f} lines REGEX "^([^/]|/[^/])*(^|[^A-Za-z0-9_])catch[ \t]*\\(")
  if(lines)
    list(APPEND bad "${f}: ${lines}")
  endif()
endforeach()
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "Catches outside the guards (run the code under guarded, guarded_void "
    "or their quiet forms, and free on the way out with an owner):\n${bad}")
endif()
