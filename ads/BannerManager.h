#pragma once

#include "ads/BannerControl.h"
#include "ads/Banners/Banner.h"
#include "ads/Model/Manager.h"
#include "runtime/xaml/DispatcherTimer.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::Ads {

class AdManager;

// Rotates the banner providers: the provider whose banner is on screen (active) is kept
// apart from the one loading (temporary); the refresh timer moves on to the next
// provider; the packaged offline image shows first and whenever no provider can be
// asked; banners stop while an interstitial is on screen. Every load result of a
// network provider is reported (OnBanner). UI thread.
class BannerManager final : public Model::Manager {
public:
    static constexpr std::int32_t DEFAULT_REFRESH_INTERVAL = 60;
    static constexpr std::int32_t TEST_REFRESH_INTERVAL = 12;
    static constexpr std::string_view DebugTag = "BannerMng";
    static constexpr std::string_view ClassTag = "Veltrix.Ads.BannerManager";

    explicit BannerManager(std::weak_ptr<AdManager> adManager);
    ~BannerManager() override;

    void Initialize(const AdSettings& settings) override;
    void GetNextAd() override;
    // Both timers, the refresh timer and the load time-out: the app resumed.
    void StartTimers() override;
    void StopTimers() override;
    void ResetToNextProvider() override;
    void SetTestMode(bool testMode) override;
    void SetAdVisibility(bool visible);
    // The owner's managers are initialized: rotation starts and the strip shows.
    void AdManager_OnAdManagersInitialized();
    // An interstitial shows or closes.
    void InterstitialManager_InterstitialVisibilityEvent(bool visible);
    void BannerDebug_OnTestingToggle(bool on);

    const std::shared_ptr<Banners::Banner>& ActiveInstance() const { return m_activeInstance; }
    const std::shared_ptr<Banners::Banner>& TempInstance() const { return m_tempInstance; }
    BannerControl& GetBannerControl() { return m_bannerControl; }
    Runtime::Xaml::DispatcherTimer& RefreshTimer() { return m_refreshTimer; }
    std::string OfflineBannerPath() const { return m_offlineBannerPath; }
    void SetOfflineBannerPath(std::string path) { m_offlineBannerPath = std::move(path); }

    boost::signals2::signal<void(BannerManager&)> OfflineAdClicked;
    boost::signals2::signal<void(BannerManager&, bool)> OnSetVisibility;
    boost::signals2::signal<void(BannerManager&, const Model::AdBannerBqArgs&)> OnBanner;
    boost::signals2::signal<void(std::string_view)> PropertyChanged;

protected:
    void FallbackTimerFired() override;
    void CallNewElementEvent(const Model::AdNewElementArgs& args) override;
    void CallAdRecievedEvent(const Model::AdEventArgs& args) override;

private:
    void InitializeBanner();
    void CreateOfflineInstance();
    void CopyToActiveInstance();
    void CleanTempInstance();
    void Report(Model::AdBannerBqStatus status, std::string_view statusName);
    void ApplyRefreshInterval();

    void Banner_AdReceived(const Model::AdEventArgs& args);
    void Instance_NoAd(const Model::AdEventArgs& args);
    void Instance_AdError(const Model::AdErrorEventArgs& args);
    void Banner_AdEngaged();

    std::weak_ptr<AdManager> m_adManager;
    bool m_providerWasActive = false;
    std::int32_t m_refreshInterval = DEFAULT_REFRESH_INTERVAL;
    bool m_showBannerAfterInterstitial = false;
    std::shared_ptr<Banners::Banner> m_activeInstance;
    std::shared_ptr<Banners::Banner> m_tempInstance;
    Runtime::Xaml::DispatcherTimer m_refreshTimer;
    BannerControl m_bannerControl;
    std::string m_offlineBannerPath;
    std::vector<boost::signals2::scoped_connection> m_tempConnections;
    boost::signals2::scoped_connection m_activeConnection;
    boost::signals2::scoped_connection m_refreshConnection;
};

} // namespace Veltrix::Ads
