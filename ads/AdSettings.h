#pragma once

#include "runtime/clock/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Veltrix::Ads {

namespace Banners {
class Banner;
}
namespace Interstitials {
class Interstitial;
}

// Everything the banner and interstitial managers configure themselves from: the
// providers with their ids and flags, the rotation orders, the ad-label country, the
// intervals, and when the last interstitial was shown. Lists and the country are absent
// (none) in a new object; a document that was read has all four lists.
//
// A plain value object; the providers it holds are shared with whoever reads it.
class AdSettings {
public:
    using BannerList = std::vector<std::shared_ptr<Banners::Banner>>;
    using InterstitialList = std::vector<std::shared_ptr<Interstitials::Interstitial>>;
    using NameList = std::vector<std::string>;

    // 100-nanosecond ticks from 0001-01-01 00:00 to 1970-01-01 00:00.
    static constexpr std::int64_t UnixEpochTicks = 621355968000000000;

    std::optional<InterstitialList> InterstitialProvidersConfig;
    std::optional<BannerList> BannerProvidersConfig;
    std::optional<NameList> BannerProviderPriority;
    std::optional<NameList> InterstitialProviderPriority;
    std::optional<std::string> ClientCountryCode;
    std::int32_t AdFullScreenTimeSpan = 0;
    // Seconds.
    std::int32_t AdLoadTimeout = 0;
    // Seconds.
    std::int32_t AdRefreshInterval = 0;
    bool AdsAgeGateOptIn = false;
    // The local time of the last interstitial in 100-nanosecond ticks since 0001-01-01;
    // 0: never.
    std::int64_t PreviousInterstitialTicks = 0;

    // PreviousInterstitialTicks as a point in time (its ticks read as local time); 0
    // ticks give 0001-01-01, long ago.
    Runtime::Clock::WallTimePoint PreviousInterstitialDateTime() const;
    // The ticks of `time` as local time, the form PreviousInterstitialTicks holds.
    static std::int64_t LocalTicks(Runtime::Clock::WallTimePoint time);
};

} // namespace Veltrix::Ads
