#pragma once

namespace TestSupport {

// The line a run prints when every test it ran was skipped and none failed, for the reader;
// ctest tells such a run by its exit code (RunAllTests).
inline constexpr const char* EveryTestSkippedLine = "[ ALL SKIPPED ] Every test of this run was skipped";

// Runs the tests GoogleTest selected and returns the program's exit code. A run that
// selects no test (a filter or a shard that matches none) fails: a typing mistake in a
// filter must not pass as a green run. A run whose every test skipped and none failed
// returns the skip code that the ctest entries take as skipped (MIMBLET_TEST_SKIP_RETURN_CODE,
// cmake/MimbletTargets.cmake); a failure found after main returns (LeakSanitizer's check
// at exit) ends the process with its own status, which ctest takes as failed. Listing the
// tests is not a run.
int RunAllTests();

} // namespace TestSupport
