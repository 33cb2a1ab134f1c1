#pragma once

#include "ads/Interstitials/Interstitial.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace Veltrix::Ads::Network {
class AdNetworkClient;
}

namespace Veltrix::Ads::Interstitials {

// The interstitial of the ad network client. The back key closes a shown ad; every
// ending of a shown ad (close, back key, a show that failed) raises AdClosed.
// UI thread.
class Smaato final : public Interstitial {
public:
    Smaato();
    ~Smaato() override;

    InterstitialType Type() const override { return InterstitialType::Smaato; }
    void Initialize() override;
    void ShowInterstitial() override;
    void Clean() override;

private:
    void Disconnect();
    void OnBackPressed(bool& cancel);

    std::shared_ptr<Network::AdNetworkClient> m_interstitialAd;
    std::vector<boost::signals2::scoped_connection> m_clientConnections;
    boost::signals2::scoped_connection m_backConnection;
};

} // namespace Veltrix::Ads::Interstitials
