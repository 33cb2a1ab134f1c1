#pragma once

#include "ads/Banners/Banner.h"

namespace Veltrix::Ads::Banners {

// The banner of the ad network client.
class Smaato final : public Banner {
public:
    BannerType Type() const override { return BannerType::Smaato; }
    std::shared_ptr<QQuickItem> RequestNewElement() override;
    void Clean() override;
};

} // namespace Veltrix::Ads::Banners
