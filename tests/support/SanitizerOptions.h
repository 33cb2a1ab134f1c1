#pragma once

namespace TestSupport {

// A sanitized test program carries its own sanitizer options (built in for each program,
// mimblet_sanitizer_defaults; SanitizerOptions.cpp under ThreadSanitizer), so that ctest
// and a program run by hand behave alike; a user's ASAN_OPTIONS, UBSAN_OPTIONS,
// LSAN_OPTIONS and TSAN_OPTIONS still override them option by option. This puts the same
// merged options into the environment, for the sanitized programs a test starts (the app
// under the end-to-end test, crash children). Call it first thing in main. No effect in an
// unsanitized build.
void ExportSanitizerOptions();

// The AddressSanitizer options the sanitized app, which carries none of its own, is given
// after the exported ones (tests/sanitizer-options.sh, as scripts/sanitizer-env.sh gives them
// to the app run by hand): with `checkLeaks`, a leak check as it ends with whole stacks, else
// no leak check and the fast unwinder. Empty in an unsanitized build.
const char* AppAsanOptions(bool checkLeaks);

} // namespace TestSupport
