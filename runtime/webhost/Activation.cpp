// The web engine host's one exported symbol: creates its class by name.
#include "runtime/webhost/WebEngineHost.h"

#include <string_view>

extern "C" __attribute__((visibility("default"))) bool MimbletActivateInstance(
    const char* className, std::shared_ptr<Runtime::IInspectable>* instance)
{
    if (std::string_view(className) != "Runtime.Xaml.WebEngineHost")
        return false;
    *instance = std::make_shared<Runtime::Xaml::WebEngineHost>();
    return true;
}
