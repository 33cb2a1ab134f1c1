/*
 * Maps each interstitial type to its provider name.
 */
#include "ads/Interstitials/InterstitialType.h"

namespace Veltrix::Ads::Interstitials {

std::string InterstitialTypeName(InterstitialType type)
{
    switch (type) {
    case InterstitialType::Smaato:
        return "Smaato";
    case InterstitialType::AdMob:
        return "AdMob";
    }
    // A value outside the enum falls back to its number, so 7 gives "7".
    return std::to_string(static_cast<int>(type));
}

} // namespace Veltrix::Ads::Interstitials
