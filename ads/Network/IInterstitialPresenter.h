#pragma once

#include "ads/Network/AdNetworkAd.h"

#include <filesystem>
#include <functional>

namespace Veltrix::Ads::Network {

// What puts a loaded interstitial on screen over the whole window (the app's overlay).
// UI thread.
class IInterstitialPresenter {
public:
    virtual ~IInterstitialPresenter() = default;

    // Shows the ad's image; false when it cannot be shown. `clicked` runs on each tap,
    // `closed` once when the overlay goes away for whatever reason.
    virtual bool Show(const AdNetworkAd& ad, const std::filesystem::path& image, std::function<void()> clicked,
                      std::function<void()> closed) = 0;
    // Takes the overlay down (its `closed` runs); nothing when none is shown.
    virtual void Close() = 0;
};

} // namespace Veltrix::Ads::Network
