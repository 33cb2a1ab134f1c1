// The component's one exported symbol: creates its classes by name.
#include "components/Libvpx/internal/MemUtils.h"
#include "components/Libvpx/internal/VP8Decoder.h"

#include <string_view>

// An unknown name returns false and leaves *instance as it was; a known name replaces whatever
// *instance held with a new object.
extern "C" __attribute__((visibility("default"))) bool MimbletActivateInstance(
    const char* className, std::shared_ptr<Runtime::IInspectable>* instance)
{
    // className must be a non-null, null-terminated string, and the names below match only
    // exactly, case included.
    const std::string_view name = className;
    if (name == "Libvpx.VP8Decoder")
        *instance = std::make_shared<Libvpx::VP8Decoder>();
    else if (name == "Libvpx.MemUtils")
        *instance = std::make_shared<Libvpx::MemUtils>();
    else
        return false;
    return true;
}
