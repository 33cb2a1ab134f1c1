// A sanitized program built without the suite's sanitizer defaults: the check of the
// defaults must report it (tests/sanitizers/CMakeLists.txt). With MIMBLET_BARE_PROGRAM=crash
// it crashes as it loads, before the check's probe prints anything, as a program that
// crashes in a library's constructor would: the check must fail it.

#include <cstdlib>
#include <string_view>

namespace {

// The environment is read from `environment`: the C library sets its own copy, which getenv
// reads, only in its constructor, after this runs.
void CrashWhenAsked(int, char**, char** environment)
{
    for (char** variable = environment; *variable; ++variable)
        if (std::string_view(*variable) == "MIMBLET_BARE_PROGRAM=crash")
            std::abort();
}

// The program's own pre-initialisers run after the sanitizers' run time has started and before
// any library's constructor, the preloaded probe's among them.
[[gnu::used, gnu::section(".preinit_array")]] void (*const CrashWhenAskedEntry)(int, char**, char**) = CrashWhenAsked;

} // namespace

int main() { return 0; }
