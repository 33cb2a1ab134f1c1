// The sanitizers' run time reads its defaults from these functions in the program. They
// sit beside ExportSanitizerOptions, which every test main calls, so that the linker takes
// them from the support library's archive. MIMBLET_*SAN_OPTIONS come from the build
// (the top-level CMakeLists.txt).

#include "tests/support/SanitizerOptions.h"

#include <cstdlib>
#include <string>

#if defined(MIMBLET_ASAN_OPTIONS)
// Every finding ends the program with an error, leaks included.
extern "C" const char* __asan_default_options() { return MIMBLET_ASAN_OPTIONS; }
// Stack traces for undefined behaviour; the build already makes each finding fatal.
extern "C" const char* __ubsan_default_options() { return MIMBLET_UBSAN_OPTIONS; }
// Leaks inside Qt's own libraries only are suppressed (tests/lsan.supp).
extern "C" const char* __lsan_default_options() { return MIMBLET_LSAN_OPTIONS; }
#endif

namespace TestSupport {

namespace {

// Later options win: the user's own come after the defaults.
[[maybe_unused]] void PrependDefaults(const char* name, const char* defaults)
{
    std::string value = defaults;
    if (const char* own = std::getenv(name); own && *own)
        value += std::string(":") + own;
    setenv(name, value.c_str(), 1);
}

} // namespace

void ExportSanitizerOptions()
{
#if defined(MIMBLET_ASAN_OPTIONS)
    PrependDefaults("ASAN_OPTIONS", MIMBLET_ASAN_OPTIONS);
    PrependDefaults("UBSAN_OPTIONS", MIMBLET_UBSAN_OPTIONS);
    PrependDefaults("LSAN_OPTIONS", MIMBLET_LSAN_OPTIONS);
#endif
}

} // namespace TestSupport
