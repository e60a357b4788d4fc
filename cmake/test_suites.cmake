# One CTest entry per GoogleTest suite of a test program: a process per suite
# instead of one per test (each process loads the engine and its libraries
# before a test of a millisecond runs). The entry is named by the suite and
# runs the program with --gtest_filter=<suite>.*, so the output still names
# every test and its result. The suites are listed from the program after each
# link, as GoogleTest's own discovery does.
#
# morlith_add_test_suites(<target> [TIMEOUT <seconds>])
function(morlith_add_test_suites target)
  cmake_parse_arguments(S "" "TIMEOUT" "" ${ARGN})
  if(NOT S_TIMEOUT)
    set(S_TIMEOUT 600)
  endif()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DOUT=${list_file}
      -DTIMEOUT=${S_TIMEOUT} -P ${PROJECT_SOURCE_DIR}/cmake/test_suites_list.cmake
    BYPRODUCTS ${list_file}
    COMMENT "Listing the test suites of ${target}"
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
