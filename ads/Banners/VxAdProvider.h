#pragma once

#include "ads/Banners/Banner.h"

namespace Veltrix::Ads::Banners {

// The in-house banner, served by the app's own back end.
class VxAdProvider final : public Banner {
public:
    BannerType Type() const override { return BannerType::VxAdProvider; }
    std::shared_ptr<QQuickItem> RequestNewElement() override;
    void Clean() override;
};

} // namespace Veltrix::Ads::Banners
