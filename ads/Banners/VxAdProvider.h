#pragma once

#include "ads/Banners/Banner.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Data {
class AppData;
}

namespace Veltrix::Ads::Banners {

// The in-house banner: asks the app's own back end ("<server>/ad/ad.jsp") for one image
// ad, downloads the image and shows it; a tap opens the ad's web address.
// UI thread (the requests run on the pool).
class VxAdProvider final : public Banner {
public:
    static constexpr std::string_view Tag = "VxAdProvider";
    static constexpr std::string_view REQUEST_AD = "{serverUrl}/ad/ad.jsp";
    static constexpr std::string_view DefaultAdId = "parlora/0000.jpg";
    // The downloaded image, in the temporary folder.
    static constexpr std::string_view ImageFileName = "InHouseBanner.img";
    static constexpr std::size_t MaxImageBytes = 4 * 1024 * 1024;
    static constexpr std::size_t MaxReplyBytes = 64 * 1024;

    VxAdProvider();
    ~VxAdProvider() override;

    BannerType Type() const override { return BannerType::VxAdProvider; }
    std::shared_ptr<QQuickItem> RequestNewElement() override;
    std::shared_ptr<QQuickItem> RequestNewElement(const std::string& adId) override;
    void Clean() override;
    // A tap on the banner.
    void Engage() override;

    // The back-end identity the requests carry (set by the banner manager).
    void SetAppData(std::shared_ptr<Gleamnet::Data::AppData> appData) { m_appData = std::move(appData); }
    // The development base when "IsDevelModeActive", else the fallback base when
    // "IsOnFallbackUrlSetting", else the primary base.
    std::string ServerBaseUrl() const;
    const std::string& ActionUrl() const { return m_actionUrl; }

private:
    QCoro::Task<> RequestAd(std::string adId);

    std::shared_ptr<Gleamnet::Data::AppData> m_appData;
    std::shared_ptr<QQuickItem> m_bannerImg;
    std::string m_actionUrl;
    std::uint64_t m_generation = 0;
    WinUtils::Storage::IsolatedStorageProperty<bool> m_isDevServerMode{"IsDevelModeActive", false};
    WinUtils::Storage::IsolatedStorageProperty<bool> m_isFallbackServerActive{"IsOnFallbackUrlSetting", false};
};

} // namespace Veltrix::Ads::Banners
