#pragma once

#include <string>

namespace Veltrix::Ads::Banners {

enum class BannerType { OfflineBanner = 0, Smaato = 1, AdMob = 2, VxAdProvider = 3 };

// The value's name ("OfflineBanner", ...), which is also the provider's name.
std::string BannerTypeName(BannerType type);

} // namespace Veltrix::Ads::Banners
