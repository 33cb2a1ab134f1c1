/*
 * Maps each banner type to its fixed name.
 */
#include "ads/Banners/BannerType.h"

namespace Veltrix::Ads::Banners {

std::string BannerTypeName(BannerType type)
{
    switch (type) {
    case BannerType::OfflineBanner:
        return "OfflineBanner";
    case BannerType::Smaato:
        return "Smaato";
    case BannerType::AdMob:
        return "AdMob";
    case BannerType::VxAdProvider:
        return "VxAdProvider";
    }
    // A value outside the enumeration falls through the switch and gives its number, e.g. 7 gives
    // "7".
    return std::to_string(static_cast<int>(type));
}

} // namespace Veltrix::Ads::Banners
