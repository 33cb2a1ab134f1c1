#pragma once

#include "ads/Interstitials/Interstitial.h"

namespace Veltrix::Ads::Interstitials {

// The interstitial of the ad network client.
class Smaato final : public Interstitial {
public:
    InterstitialType Type() const override { return InterstitialType::Smaato; }
    void Initialize() override;
    void ShowInterstitial() override;
};

} // namespace Veltrix::Ads::Interstitials
