#pragma once

#include "ads/Banners/Banner.h"

#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Ads::Banners {

// The packaged image shown when no network banner can be had. It counts as received as
// soon as it is asked for.
class OfflineBanner final : public Banner {
public:
    static constexpr std::string_view OFFLINE_BANNER_DEFAULT_PATH = "ms-appx:///Assets/Ads/OfflineBanner.png";

    BannerType Type() const override { return BannerType::OfflineBanner; }
    std::shared_ptr<QQuickItem> RequestNewElement() override;
    void Clean() override;
    // A tap on the image.

    // None: the default path.
    std::optional<std::string> OfflineBannerPath() const;
    void SetOfflineBannerPath(std::optional<std::string> value);
    // The path the image is read from.
    std::string EffectivePath() const;

private:
    std::optional<std::string> m_offlineBannerPath;
};

} // namespace Veltrix::Ads::Banners
