#pragma once

#include "ads/Banners/BannerType.h"
#include "ads/Model/IProvider.h"

#include <boost/signals2/signal.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QQuickItem;

namespace Veltrix::Ads::Banners {

// A banner provider of the rotation. RequestNewElement makes the provider's view and
// starts loading an ad into it; the outcome arrives as AdReceived, NoAd or AdError
// (on the UI thread or the thread of a network completion). AdEngaged reports a tap.
class Banner : public Model::IProvider {
public:
    static constexpr std::string_view Tag = "Banner";

    virtual BannerType Type() const = 0;
    std::string Name() const override { return BannerTypeName(Type()); }

    // UI thread. The view that will show the ad (null when no view can be made).
    virtual std::shared_ptr<QQuickItem> RequestNewElement() = 0;
    virtual std::shared_ptr<QQuickItem> RequestNewElement(const std::string& adId);

    // A tap on the provider's view (UI thread): reports AdEngaged; network banners open
    // their ad's address first.
    virtual void Engage() { OnAdEngaged(); }

    // A configuration value kept with the provider.
    bool AdLabel() const;
    void SetAdLabel(bool value);

    boost::signals2::signal<void(const Model::AdEventArgs&)> NoAd;
    boost::signals2::signal<void(const Model::AdEventArgs&)> AdEngaged;

protected:
    // What a view's tap runs: Engage while the provider is in use.
    std::function<void()> TapHandler();
    void OnAdRecieved();
    void OnNoAd();
    void OnAdEngaged();
    void OnAdError(const std::string& errorMessage);
    void WriteLog(std::string_view message) const;

private:
    bool m_adLabel = false;
};

} // namespace Veltrix::Ads::Banners
