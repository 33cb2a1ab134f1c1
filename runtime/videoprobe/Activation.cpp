// The video probe's one exported symbol: creates its class by name.
#include "runtime/videoprobe/VideoProbe.h"

#include <string_view>

extern "C" __attribute__((visibility("default"))) bool MimbletActivateInstance(
    const char* className, std::shared_ptr<Runtime::IInspectable>* instance)
{
    if (std::string_view(className) != "Runtime.Media.VideoProbe")
        return false;
    *instance = std::make_shared<Runtime::Media::VideoProbe>();
    return true;
}
