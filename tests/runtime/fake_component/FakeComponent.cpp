// A component library for the activation tests: it provides "Test.Greeter".
#include "tests/runtime/fake_component/IGreeter.h"

#include <cstring>

namespace {
class Greeter final : public IGreeter {
public:
    std::string Greet(const std::string& name) const override { return "Hello, " + name; }
};
} // namespace

extern "C" __attribute__((visibility("default"))) bool MimbletActivateInstance(
    const char* className, std::shared_ptr<Runtime::IInspectable>* instance)
{
    if (std::strcmp(className, "Test.Greeter") != 0)
        return false;
    *instance = std::make_shared<Greeter>();
    return true;
}
