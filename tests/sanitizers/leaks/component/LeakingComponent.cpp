// A component library whose constructor, run by the loader as the library loads, leaks on
// purpose; it provides "Probe.LeakingComponent". LeakSanitizer must report the leak
// (tests/sanitizers/CMakeLists.txt).

#include "runtime/activation/IInspectable.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

class LeakingComponent final : public Runtime::IInspectable {};

// noinline: its name stays a frame of the report's stack.
[[gnu::noinline]] __attribute__((constructor)) void PlantedConstructorLeak()
{
    auto* planted = new std::string(64, 'c');
    asm volatile("" : : "r"(planted) : "memory");   // the compiler may not drop what nothing frees
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool MimbletActivateInstance(
    const char* className, std::shared_ptr<Runtime::IInspectable>* instance)
{
    if (std::strcmp(className, "Probe.LeakingComponent") != 0)
        return false;
    *instance = std::make_shared<LeakingComponent>();
    return true;
}
