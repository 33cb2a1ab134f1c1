#pragma once

#include "ads/AdSettingsLoader.h"
#include "runtime/clock/Clock.h"

#include <QCoro/QCoroTask>
#include <boost/signals2/signal.hpp>
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Data {
class AppData;
}

namespace Veltrix::Ads {

class BannerManager;
class DebugControl;
class InHouseBannerManager;
class InterstitialManager;

// Owner of the ad managers: loads the stored ad settings, initializes the managers from
// them, stores the grid's ad keys and the time of the last interstitial.
// Create with std::make_shared. UI thread (file work runs on the pool).
class AdManager : public std::enable_shared_from_this<AdManager> {
public:
    static constexpr std::string_view Tag = "AdMng";

    // Colours of the debug lines.
    enum class DebugColor { Default, Yellow, Blue, Green, Red };

    explicit AdManager(std::shared_ptr<WinUtils::IStorageManager> storage = nullptr);
    ~AdManager();

    const std::shared_ptr<BannerManager>& GetBannerManager() const { return m_bannerManager; }
    void SetBannerManager(std::shared_ptr<BannerManager> manager) { m_bannerManager = std::move(manager); }
    const std::shared_ptr<InHouseBannerManager>& GetInHouseBannerManager() const { return m_inHouseBannerManager; }
    void SetInHouseBannerManager(std::shared_ptr<InHouseBannerManager> manager) { m_inHouseBannerManager = std::move(manager); }
    const std::shared_ptr<InterstitialManager>& GetInterstitialManager() const { return m_interstitialManager; }
    void SetInterstitialManager(std::shared_ptr<InterstitialManager> manager) { m_interstitialManager = std::move(manager); }
    // The testers' overlay, when the build mode has one.
    const std::shared_ptr<Ads::DebugControl>& GetDebugControl() const { return m_debugControl; }
    void SetDebugControl(std::shared_ptr<Ads::DebugControl> control) { m_debugControl = std::move(control); }
    const AdSettingsLoader& SettingsLoader() const { return m_loader; }
    bool IsInitialized() const { return m_isInitialized; }
    std::shared_ptr<Gleamnet::Data::AppData> AppData() const { return m_appData; }
    void SetAppData(std::shared_ptr<Gleamnet::Data::AppData> appData) { m_appData = std::move(appData); }

    // Loads the settings (on the pool) and initializes the managers with them; raises
    // OnAdManagersInitialized(true). Without a settings file nothing is initialized.
    // Completes when done; a second call does nothing.
    QCoro::Task<> InitializeAdManagers();
    // Merges the grid's ad keys into the stored settings and saves them as one step.
    QCoro::Task<> NewGridDataReceived(std::shared_ptr<const nlohmann::json> gridData);
    // Stores the time of the interstitial just shown (read, change and save as one step).
    QCoro::Task<> SavePreviousInterstitialShown(Runtime::Clock::WallTimePoint time);

    // A line for the log and the debug overlay.
    void DebugControlLog(std::string_view tag, std::string_view message, DebugColor color = DebugColor::Default);
    // The same through an owner that may be gone (then only the log gets the line).
    static void DebugControlLog(const std::weak_ptr<AdManager>& owner, std::string_view tag, std::string_view message,
                                DebugColor color = DebugColor::Default);

    boost::signals2::signal<void(AdManager&, bool)> OnAdManagersInitialized;

private:
    AdSettingsLoader m_loader;
    bool m_isInitialized = false;
    bool m_initializing = false;
    std::shared_ptr<BannerManager> m_bannerManager;
    std::shared_ptr<InHouseBannerManager> m_inHouseBannerManager;
    std::shared_ptr<InterstitialManager> m_interstitialManager;
    std::shared_ptr<Ads::DebugControl> m_debugControl;
    std::shared_ptr<Gleamnet::Data::AppData> m_appData;
};

} // namespace Veltrix::Ads
