// Preloaded into a sanitized program by tests/sanitizers/check_sanitizer_defaults.sh: prints
// the UndefinedBehaviorSanitizer and LeakSanitizer defaults the program carries (the
// functions their run time reads them from; AddressSanitizer prints its own options, help=1)
// and ends the program before its main runs.

#include <unistd.h>

#include <cstdio>

extern "C" const char* __ubsan_default_options();
extern "C" const char* __lsan_default_options();

namespace {

__attribute__((constructor)) void PrintDefaultsAndEnd()
{
    std::printf("UndefinedBehaviorSanitizer defaults: %s\nLeakSanitizer defaults: %s\n", __ubsan_default_options(),
                __lsan_default_options());
    std::fflush(stdout);
    _exit(0);
}

} // namespace
