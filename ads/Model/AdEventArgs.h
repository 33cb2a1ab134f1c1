#pragma once

#include <cstdint>
#include <memory>
#include <string>

class QQuickItem;

namespace Veltrix::Ads::Model {

// What a provider or a manager reports about one ad: the provider's type name.
struct AdEventArgs {
    std::string AdProviderName;
};

// A provider's new view (null for interstitials, which show full screen).
struct AdNewElementArgs : AdEventArgs {
    std::shared_ptr<QQuickItem> UIElement;
};

struct AdErrorEventArgs : AdEventArgs {
    std::string ErrorMessage;
};

enum class AdBannerBqStatus : std::int32_t { Ok = 0, FailNoFill = 1, FailTimeout = 2, FailOther = 3 };

// One banner load result for the analytics report.
struct AdBannerBqArgs {
    // Milliseconds on the load time-out timer.
    std::int32_t Res = 0;
    // The rotation index.
    std::int32_t P3 = 0;
    std::string P5;
    AdBannerBqStatus Status = AdBannerBqStatus::Ok;
    std::string AdProviderName;
};

} // namespace Veltrix::Ads::Model
