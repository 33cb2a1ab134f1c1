// The component's one exported symbol: creates its class by name.
#include "components/SoundTouchPlugin/internal/SoundTouchComponent.h"

#include <cstring>

extern "C" __attribute__((visibility("default"))) bool MimbletActivateInstance(
    const char* className, std::shared_ptr<Runtime::IInspectable>* instance)
{
    if (std::strcmp(className, "SoundTouchPlugin.SoundTouchComponent") != 0)
        return false;
    *instance = std::make_shared<SoundTouchPlugin::SoundTouchComponent>();
    return true;
}
