/*
 * Presents one overlay at a time as a modal view. Show builds the overlay, makes it the root popup
 * and subscribes to its taps, to modal dismissal and to page exit. Every way out ends in Finish,
 * which drops the subscriptions and the overlay and runs the stored close callback.
 */
#include "ads/InterstitialOverlayPresenter.h"

#include "ads/InterstitialOverlay.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/threading/UiThread.h"

namespace Veltrix::Ads {

using Navigation::NavigationManager;

InterstitialOverlayPresenter::InterstitialOverlayPresenter() = default;

// Connections are cleared first, so hiding the overlay here cannot reach Finish or run the close
// callback during destruction.
InterstitialOverlayPresenter::~InterstitialOverlayPresenter()
{
    m_connections.clear();
    if (m_overlay)
        NavigationManager::HideModalUserControl(m_overlay.get(), false);
}

bool InterstitialOverlayPresenter::Show(const Network::AdNetworkAd&, const std::filesystem::path& image,
                                        std::function<void()> clicked, std::function<void()> closed)
{
    Runtime::AssertUiThread();
    // A second Show while an overlay is up is refused and leaves the first untouched.
    if (m_overlay)
        return false;
    std::shared_ptr<InterstitialOverlay> overlay;
    try {
        overlay = std::make_shared<InterstitialOverlay>(image);
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::ErrorT("InterstitialOverlay", e, "No interstitial overlay");
        return false;
    }
    NavigationManager::ShowAsModal(overlay);
    if (NavigationManager::RootPopup() != overlay.get())
        return false; // no page to show it on
    m_overlay = std::move(overlay);
    m_closed = std::move(closed);
    m_connections.emplace_back(m_overlay->Clicked.connect([clicked = std::move(clicked)] {
        if (clicked)
            clicked();
    }));
    m_connections.emplace_back(m_overlay->CloseRequested.connect([this] { Close(); }));
    m_connections.emplace_back(NavigationManager::ModalViewDismissed.connect([this](QQuickItem* view) {
        if (m_overlay && view == m_overlay.get())
            Finish();
    }));
    // Leaving the page drops its modal views without dismissing them one by one.
    m_connections.emplace_back(NavigationManager::PageExit.connect([this](const Navigation::PageType&) { Finish(); }));
    return true;
}

void InterstitialOverlayPresenter::Close()
{
    if (!m_overlay)
        return;
    // Dismissing the modal view reports back through ModalViewDismissed; an overlay that
    // is no longer a modal view finishes here.
    NavigationManager::HideModalUserControl(m_overlay.get(), false);
    if (m_overlay)
        Finish();
}

void InterstitialOverlayPresenter::Finish()
{
    m_connections.clear();
    m_overlay.reset();
    // m_closed is emptied before it runs, so a Close or Finish reached from inside the callback
    // does not run it a second time.
    if (auto closed = std::exchange(m_closed, nullptr))
        closed();
}

} // namespace Veltrix::Ads
