#pragma once

namespace TestSupport {

// The line a run prints when every test it ran was skipped and none failed; ctest's skip
// pattern for the test entries (mimblet_discover_tests) matches it.
inline constexpr const char* EveryTestSkippedLine = "[ ALL SKIPPED ] Every test of this run was skipped";

// Runs the tests GoogleTest selected and returns the program's exit code. A run that
// selects no test (a filter or a shard that matches none) fails: a typing mistake in a
// filter must not pass as a green run. Listing the tests is not a run.
int RunAllTests();

} // namespace TestSupport
