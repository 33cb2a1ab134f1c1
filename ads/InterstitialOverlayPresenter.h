#pragma once

#include "ads/Network/IInterstitialPresenter.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace Veltrix::Ads {

class InterstitialOverlay;

// Shows interstitials as a full-screen overlay above the current page (a modal view).
// The overlay closes on its close button, when Close is called, or when the page is
// left; `closed` runs once for each show. Without a page nothing can be
// shown. UI thread.
class InterstitialOverlayPresenter final : public Network::IInterstitialPresenter {
public:
    InterstitialOverlayPresenter();
    ~InterstitialOverlayPresenter() override;

    bool Show(const Network::AdNetworkAd& ad, const std::filesystem::path& image, std::function<void()> clicked,
              std::function<void()> closed) override;
    void Close() override;

    // The overlay on screen, or null.
    InterstitialOverlay* Overlay() const { return m_overlay.get(); }

private:
    void Finish();

    std::shared_ptr<InterstitialOverlay> m_overlay;
    std::function<void()> m_closed;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Veltrix::Ads
