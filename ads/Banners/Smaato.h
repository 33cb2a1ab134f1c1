#pragma once

#include "ads/Banners/Banner.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Veltrix::Ads::Network {
class AdNetworkClient;
struct AdNetworkAd;
}

namespace Veltrix::Ads::Banners {

// The banner of the ad network client: the client downloads the ad's image into the
// local folder's "SOMA" folder, from where it is shown. A tap opens the ad's web
// address. UI thread.
class Smaato final : public Banner {
public:
    static constexpr std::int32_t ClientRefreshIntervalMs = 60000;

    Smaato();
    ~Smaato() override;

    BannerType Type() const override { return BannerType::Smaato; }
    std::shared_ptr<QQuickItem> RequestNewElement() override;
    void Clean() override;
    // A tap on the banner.
    void Engage() override;

private:
    void OnNewAd(const Network::AdNetworkAd& ad);
    void OnClientError(const std::string& code, const std::string& description);
    void Disconnect();

    std::shared_ptr<Network::AdNetworkClient> m_somaAd;
    std::shared_ptr<QQuickItem> m_bannerImg;
    std::string m_somaAdUri;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Veltrix::Ads::Banners
