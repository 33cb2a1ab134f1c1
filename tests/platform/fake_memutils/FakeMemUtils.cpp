// A memory probe for the tests, provided as "Libvpx.MemUtils". It reports the amount in
// $FAKE_MEMUTILS_AVAILABLE_BYTES (at most the amount asked for), or all of it when unset.
#include "components/Libvpx/IMemUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
class FakeMemUtils final : public Libvpx::IMemUtils {
public:
    int64_t AvailableMemory(int64_t bytes) override
    {
        const char* available = std::getenv("FAKE_MEMUTILS_AVAILABLE_BYTES");
        return available ? std::min<int64_t>(bytes, std::stoll(available)) : bytes;
    }
};
} // namespace

extern "C" __attribute__((visibility("default"))) bool MimbletActivateInstance(
    const char* className, std::shared_ptr<Runtime::IInspectable>* instance)
{
    if (std::strcmp(className, "Libvpx.MemUtils") != 0)
        return false;
    *instance = std::make_shared<FakeMemUtils>();
    return true;
}
