#pragma once

#include <string>

namespace Veltrix::Ads::Interstitials {

enum class InterstitialType { Smaato = 0, AdMob = 1 };

// The value's name, which is also the provider's name.
std::string InterstitialTypeName(InterstitialType type);

} // namespace Veltrix::Ads::Interstitials
