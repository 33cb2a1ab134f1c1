# Run after a GoogleTest program is built (cmake -P): lists its suites with
# --gtest_list_tests and writes them as `set(suites ...)` into OUTPUT, which the program's
# ctest file (mimblet_suite_tests) turns into one entry per suite: a suite added to the
# program is never left out of ctest.
#   PROGRAM  the test program
#   OUTPUT   the file to write

# The sanitizers' run time checks for leaks at exit; listing the suites is no test run.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# Suites start at the beginning of a line and end with a dot; their cases are indented.
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\.")
    list(APPEND suites ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${PROGRAM} lists no test suite:\n${listing}")
endif()
file(WRITE "${OUTPUT}" "# Written by MimbletSuiteTests.cmake from ${PROGRAM} --gtest_list_tests\nset(suites [==[${suites}]==])\n")
