# Writes the CTest entries of a GoogleTest program's suites (cmake -P, after
# the program links; test_suites.cmake). -DPROGRAM=<program> -DOUT=<file>
# -DTIMEOUT=<seconds>
execute_process(COMMAND ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}")
endif()
# Characters that CMake's lists treat specially (in parameter comments) do
# not matter for the suite lines.
string(REGEX REPLACE "[][;\\]" " " listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(entries "")
foreach(line IN LISTS lines)
  # A suite's line is its name and a dot ("Suite." or "Prefix/Suite."),
  # perhaps followed by a comment naming a type parameter; its tests are
  # the indented lines below it.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
    set(suite ${CMAKE_MATCH_1})
    string(APPEND entries
      "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT ${TIMEOUT})\n")
  endif()
endforeach()
file(WRITE ${OUT} "${entries}")
