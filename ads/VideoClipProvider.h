#pragma once

#include "ads/VideoClips/VideoClipClient.h"
#include "ads/VideoClips/VideoClipManager.h"
#include "ads/VideoClips/VungleVideoClip.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Promo::Grid {
class GridManager;
}

namespace Veltrix::Core {

// The app's front end to rewarded video clips: configures the clip manager from the app
// configuration, knows whether a clip is ready, and opens the clip page to show one. In
// test mode (development builds) it also offers a simulated clip that the page's debug
// panel "plays".
//
// One process-wide instance (Instance). UI thread: the clip manager's reports and the
// simulated clip's timer are marshalled there, so the availability flags are only
// touched there. GridManager and InTestMode may be read from any thread.
class VideoClipProvider : public std::enable_shared_from_this<VideoClipProvider> {
public:
    static constexpr std::string_view Tag = "VideoClipProvider";
    static constexpr std::string_view VUNGLE_CLIPS = "VungleClips";
    static constexpr std::int32_t DebugClipAmount = 3;
    static constexpr std::chrono::milliseconds DebugClipDelay{3000};

    // What the clip page is opened with: the manager that plays, and this provider when
    // the simulated clip is shown instead.
    using ShowPageHandler = std::function<void(std::shared_ptr<Ads::VideoClips::VideoClipManager> manager,
                                               std::shared_ptr<VideoClipProvider> debugProvider)>;

    // `simulatedClipsAllowed`: whether test mode may offer the simulated clip (only the
    // development build modes).
    explicit VideoClipProvider(bool simulatedClipsAllowed = DefaultSimulatedClipsAllowed());
    ~VideoClipProvider();

    // Created on first use; never null.
    static std::shared_ptr<VideoClipProvider> Instance();
    static bool DefaultSimulatedClipsAllowed();

    std::shared_ptr<Gleamnet::Promo::Grid::GridManager> GridManager() const;
    void SetGridManager(std::shared_ptr<Gleamnet::Promo::Grid::GridManager> value);
    // The network client's ad object per app id; by default our clip client with the
    // installed player (SetClipPlayer), or none without a player (no clip is offered).
    // Both before Init.
    void SetAdFactory(Ads::VideoClips::VungleVideoClip::AdFactory factory);
    void SetClipPlayer(Ads::VideoClips::VideoClipClient::Player player);
    // Opens the clip page; the app installs it.
    void SetShowPageHandler(ShowPageHandler handler);

    // `debug`: offer simulated clips besides the network's (the app's "debugAds" setting).
    void Init(bool debug);
    void StartLoadingVideoClip();
    bool IsVideoClipAvailable() const;
    void StartShowingVideoClip();
    // The debug panel's answer: watched credits the simulated clip's amount.
    void TestModeCallback(bool watched);
    bool InTestMode() const;
    const std::shared_ptr<Ads::VideoClips::VideoClipManager>& VideoClipManager() const { return m_manager; }

    boost::signals2::signal<void(const std::string& amount)> VideoClipAvailable;
    boost::signals2::signal<void(const std::string& sender, std::int32_t amount)> VideoClipCompletion;

private:
    void OnVideoClipAvailable(const std::string& amount);
    void OnVideoClipCompletion(const std::string& sender, std::int32_t amount);
    void StartLoadingDebugVideoClip();
    // Runs `action` on the UI thread (at once when called there) while the provider lives.
    static void OnUiThread(const std::weak_ptr<VideoClipProvider>& weak, std::function<void(VideoClipProvider&)> action);
    void OnDebugVideoClipAvailable();
    static Ads::VideoClips::VungleVideoClip::AdFactory DefaultAdFactory(Ads::VideoClips::VideoClipClient::Player player);

    const bool m_simulatedClipsAllowed;
    mutable std::mutex m_mutex;   // guards the grid manager and the test-mode flag
    std::shared_ptr<Gleamnet::Promo::Grid::GridManager> m_gridManager;
    bool inTestMode = false;
    Ads::VideoClips::VungleVideoClip::AdFactory m_adFactory;
    Ads::VideoClips::VideoClipClient::Player m_clipPlayer;
    ShowPageHandler m_showPage;
    std::shared_ptr<Ads::VideoClips::VideoClipManager> m_manager;
    bool isVideoClipAvailable = false;
    bool isDebugVideoClipAvailable = false;
    boost::signals2::scoped_connection m_availableConnection;
    boost::signals2::scoped_connection m_completionConnection;
};

} // namespace Veltrix::Core
