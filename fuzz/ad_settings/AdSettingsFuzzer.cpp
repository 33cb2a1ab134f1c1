// Feeds arbitrary bytes to the ad settings reader as the text of "AdSettings.xml". Text
// that is not such a document may only fail with FormatException; what reads is written
// again, and that text reads back to settings that are written the same way.

#include "ads/AdSettingsLoader.h"
#include "runtime/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Veltrix::Ads::AdSettingsLoader;
    std::shared_ptr<Veltrix::Ads::AdSettings> settings;
    try {
        settings = AdSettingsLoader::Deserialize(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Runtime::FormatException&) {
        return 0;
    }
    const std::string written = AdSettingsLoader::Serialize(*settings);
    const std::string again = AdSettingsLoader::Serialize(*AdSettingsLoader::Deserialize(written));
    if (again != written)
        std::abort();
    return 0;
}
