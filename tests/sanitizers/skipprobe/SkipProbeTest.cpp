// The test that the suite's check of its skip reporting (tests/sanitizers/
// check_skip_reporting.sh) runs through ctest: MIMBLET_SKIP_PROBE=skip makes it skip, and
// =skip-then-leak makes it skip after leaking memory, which LeakSanitizer finds as the
// program ends. Unset (the suite's own run of it), the test passes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// noinline: its name stays a frame of the leak report.
[[gnu::noinline]] void PlantedLeakAfterSkip()
{
    auto* planted = new std::string(64, 's');
    asm volatile("" : : "r"(planted) : "memory");   // the compiler may not drop what nothing frees
}

TEST(SkipProbe, SkipsOnRequest)
{
    const char* request = std::getenv("MIMBLET_SKIP_PROBE");
    if (!request)
        return;
    if (std::string_view(request) == "skip-then-leak")
        PlantedLeakAfterSkip();
    GTEST_SKIP() << "skipped as MIMBLET_SKIP_PROBE asks";
}

} // namespace
