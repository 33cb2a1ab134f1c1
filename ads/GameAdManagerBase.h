#pragma once

#include "ads/AdManager.h"
#include "ads/BannerControl.h"
#include "ads/BannerLayoutChangedEventArgs.h"
#include "ads/Model/AdEventArgs.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

#include <boost/signals2/signal.hpp>
#include <QPointer>
#include <QQuickItem>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Ads {

// The game app's entry into ads: starts the managers, passes grid data on, and owns the
// interstitial gate (ready, the per-session count, the allowed-now latch) and the
// game-screen hooks around a shown interstitial. The game app derives from it.
//
// One instance per process (Instance). UI thread, except OnGridDataLoaded and
// OnNewSession (any thread).
class BannerManager;
class DebugControl;

class GameAdManagerBase {
public:
    static constexpr std::string_view TAG = "GameAdManager";
    static constexpr std::string_view INTERSTITIAL_CALLER_ID = "GameAdManager_Interstitial";
    static constexpr std::string_view InterstitialsShownKey = "interstitialsShownThisSession";

    GameAdManagerBase();
    virtual ~GameAdManagerBase();
    GameAdManagerBase(const GameAdManagerBase&) = delete;
    GameAdManagerBase& operator=(const GameAdManagerBase&) = delete;

    // The process's coordinator (set by the main page); null before.
    static std::shared_ptr<GameAdManagerBase> Instance();
    static void SetInstance(std::shared_ptr<GameAdManagerBase> instance);

    void RegisterForGridEvents();
    void InitManager(std::optional<std::string> offlineBannerUri, bool enableBanners = true, bool enableInterstitials = true);
    // A grid document (fresh or cached); the time is not used. Any thread: the data is
    // handled on the UI thread, held until the managers exist and then applied once.
    void OnGridDataLoaded(std::shared_ptr<const nlohmann::json> jsonData, std::chrono::system_clock::time_point gridDateTime = {});
    void ShowInterstitialIfReady();
    void AllowNextInterstitial() { m_interstitialAllow = true; }
    // A new app session: the per-session count starts again. Any thread (the app
    // session raises it on the thread that resumed the app): the count is a stored
    // setting, which any thread may write.
    void OnNewSession(double lastSessionDuration = 0, double pauseDuration = 0, const std::string& sessionId = {});

    // The window's layout width: the banner strip keeps the 6.4 : 1 shape across it.
    // Raises BannerLayoutChanged.
    void OnWindowSizeChanged(double layoutWidth, double layoutHeight);
    // The banner strip's state, when banners run.
    BannerControl* GetBannerControl() const;
    // The testers' overlay ("Devel" and "Prod" builds with ads on), else null.
    DebugControl* AdsDebugControl() const;

    // Hosts the banner strip (and, when asked, the debug overlay at the bottom) as the
    // last children of `bannerContainer`, which shows while the banner manager shows
    // the strip (collapsed until it does). Nothing without banners.
    void CreateBanner(QQuickItem* bannerContainer, Runtime::Xaml::Element::Alignment bannerVerticalAlignment,
                      bool showDebugControl = false);
    // Hides the strip and takes it (and the overlay) out of its container, which is
    // forgotten. Called when the page that hosts it is left.
    void CleanupBanner();
    // Collapses the strip's container.
    void HideAdBanner();

    const std::shared_ptr<Ads::AdManager>& GetAdManager() const { return m_adManager; }
    bool IsInitialized() const { return m_isInitialized; }
    std::int32_t InterstitialsShownThisSession() const { return m_interstitialsShownThisSession.Value(); }
    std::int32_t MaxInterstitialsPerSession() const { return m_maxInterstitialsPerSession; }
    void SetMaxInterstitialsPerSession(std::int32_t value) { m_maxInterstitialsPerSession = value; }
    bool HasPendingGridData() const { return m_pendingGridData != nullptr; }

    boost::signals2::signal<void(GameAdManagerBase&)> OfflineAdClicked;
    boost::signals2::signal<void(GameAdManagerBase&)> InterstitialShowing;
    boost::signals2::signal<void(GameAdManagerBase&)> InterstitialClosed;
    boost::signals2::signal<void(GameAdManagerBase&, const BannerLayoutChangedEventArgs&)> BannerLayoutChanged;

protected:
    // A grid-event handler that touches nothing of this manager on the raising thread:
    // the document goes to the UI thread and is dropped there once the manager is gone,
    // so a grid read while the manager ends is harmless. Any thread.
    std::function<void(const nlohmann::json&)> GridDataHandler();

    virtual void RegisterGridEvents() = 0;
    virtual void UnregisterGridEvents() = 0;
    virtual void LeaveGameScreen(std::string_view callerId) = 0;
    virtual void EnterGameScreen(std::string_view callerId) = 0;

private:
    void FireBannerLayoutChangedEvent();
    void CreateDebugControl();
    void ConnectTestingSwitch();
    void SetContainerVisible(bool visible);
    void ApplyGridData(std::shared_ptr<const nlohmann::json> jsonData);
    void SubscribeInterstitialEvents(InterstitialManager& manager);
    void SubscribeBannerEvents(BannerManager& manager);
    static void Report(const std::string& eventId, const std::string& provider);
    static void ReportBanner(const Model::AdBannerBqArgs& args);

    bool m_isInitialized = false;
    std::shared_ptr<const nlohmann::json> m_pendingGridData;
    std::shared_ptr<Ads::AdManager> m_adManager;
    QPointer<QQuickItem> m_bannerContainer;
    bool m_interstitialReady = false;
    bool m_interstitialAllow = false;
    std::int32_t m_maxInterstitialsPerSession = 1;
    WinUtils::Storage::IsolatedStorageProperty<std::int32_t> m_interstitialsShownThisSession{std::string(InterstitialsShownKey), 0};
    std::vector<boost::signals2::scoped_connection> m_connections;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Veltrix::Ads
