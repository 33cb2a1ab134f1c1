#pragma once

#include "ads/Interstitials/InterstitialType.h"
#include "ads/Model/IProvider.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <string_view>

namespace Veltrix::Ads::Interstitials {

// A full-screen ad provider of the rotation. Initialize starts loading; the outcome
// arrives as AdReceived (InterstitialReady is then true) or AdError. ShowInterstitial
// shows the loaded ad; AdClosed follows every ending of a shown ad.
class Interstitial : public Model::IProvider {
public:
    virtual InterstitialType Type() const = 0;
    std::string Name() const override { return InterstitialTypeName(Type()); }

    // UI thread.
    virtual void Initialize() = 0;
    // UI thread.
    virtual void ShowInterstitial() = 0;
    void Clean() override;

    bool InterstitialReady() const;
    void SetInterstitialReady(bool value);

    boost::signals2::signal<void(const Model::AdEventArgs&)> AdEngaged;
    boost::signals2::signal<void(const Model::AdEventArgs&)> AdClosed;

protected:
    void OnAdRecieved();
    void OnAdEngaged();
    void OnAdClosed();
    void OnAdError(const std::string& errorMessage);
    void WriteLog(std::string_view message) const;

private:
    static constexpr std::string_view Tag = "Veltrix.Ads.Interstitials.Interstitial";
    bool m_interstitialReady = false;
};

} // namespace Veltrix::Ads::Interstitials
