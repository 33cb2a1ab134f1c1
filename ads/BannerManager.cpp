/*
 * Runs the banner rotation on top of the shared Manager logic. GetNextAd picks the next provider,
 * or the offline banner when there is no active instance, no network or no provider, and makes it
 * the temporary instance. InitializeBanner then subscribes to its results, starts the load
 * time-out and hands its view to the BannerControl. A received ad promotes the temporary instance
 * to active and starts the refresh timer, whose tick moves on to the next provider; no-fill,
 * errors and the time-out move on as well. Visibility changes and interstitials start and stop the
 * rotation and the strip together.
 */
#include "ads/BannerManager.h"

#include "ads/AdManager.h"
#include "ads/AdSettings.h"
#include "ads/Banners/OfflineBanner.h"
#include "ads/Banners/VxAdProvider.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Log/Logger.h"

#include <chrono>

namespace Veltrix::Ads {

using WinUtils::Log::Logger;
using Color = AdManager::DebugColor;
using Model::AdBannerBqStatus;

// m_adManager is declared before m_bannerControl, so the control receives the pointer after it has
// been moved in.
BannerManager::BannerManager(std::weak_ptr<AdManager> adManager)
    : Manager(std::string(ClassTag)), m_adManager(std::move(adManager)), m_bannerControl(m_adManager)
{
    // Until Initialize reads the settings, the interval is the 60-second default. Each tick
    // abandons the current banner and asks the next provider.
    m_refreshTimer.SetInterval(std::chrono::seconds(m_refreshInterval));
    m_refreshConnection = m_refreshTimer.Tick.connect([this] {
        AdManager::DebugControlLog(m_adManager, DebugTag, "Refresh timer fired.");
        ResetToNextProvider();
    });
}

BannerManager::~BannerManager() = default;

void BannerManager::Initialize(const AdSettings& settings)
{
    if (IsInitialized())
        return;
    AdManager::DebugControlLog(m_adManager, DebugTag, "Initializing BannerManager", Color::Yellow);
    std::vector<std::shared_ptr<Model::IProvider>> providers;
    const auto owner = m_adManager.lock();
    // A missing provider list or priority list is treated as empty. The in-house provider gets the
    // owner's app data only while the owner still exists.
    for (const auto& provider : settings.BannerProvidersConfig.value_or(AdSettings::BannerList{})) {
        if (auto* inHouse = dynamic_cast<Banners::VxAdProvider*>(provider.get()); inHouse && owner)
            inHouse->SetAppData(owner->AppData());
        providers.push_back(provider);
    }
    SetAllProvidersData(std::move(providers));
    SetProviderList(settings.BannerProviderPriority.value_or(AdSettings::NameList{}));
    m_bannerControl.SetAdLabelFromSettings(settings.ClientCountryCode, DebugTag);
    // A missing or zero interval would make the timers fire at once, over and over:
    // such values keep the defaults.
    if (settings.AdRefreshInterval > 0)
        m_refreshInterval = settings.AdRefreshInterval;
    // Applied even when the settings keep the default, so the 12-second test interval still wins
    // if test mode is on.
    ApplyRefreshInterval();
    // The load time-out is likewise replaced only by a positive value.
    if (settings.AdLoadTimeout > 0)
        SetLoadTimeout(settings.AdLoadTimeout);
    ApplyFallbackInterval();
    MarkInitialized();
}

void BannerManager::ApplyRefreshInterval()
{
    m_refreshTimer.SetInterval(std::chrono::seconds(TestMode() ? TEST_REFRESH_INTERVAL : m_refreshInterval));
}

void BannerManager::AdManager_OnAdManagersInitialized()
{
    if (!Active())
        StartRotation(m_providerWasActive);
    else
        StopRotation();
    m_bannerControl.BannerManager_OnSetVisibility(true);
}

void BannerManager::InterstitialManager_InterstitialVisibilityEvent(bool visible)
{
    // The banner is hidden only if rotation is running, and the flag records that so closing the
    // interstitial restores it. A close without the flag set leaves the banners as they are.
    if (visible && Active()) {
        m_showBannerAfterInterstitial = true;
        SetAdVisibility(false);
    } else if (!visible && m_showBannerAfterInterstitial) {
        if (!Active())
            StartRotation(m_providerWasActive);
        else
            StopRotation();
        m_bannerControl.BannerManager_OnSetVisibility(true);
        m_showBannerAfterInterstitial = false;
    }
}

void BannerManager::SetAdVisibility(bool visible)
{
    // Hiding always stops rotation.
    if (visible && !Active())
        StartRotation(m_providerWasActive);
    else
        StopRotation();
    m_bannerControl.BannerManager_OnSetVisibility(visible);
    OnSetVisibility(*this, visible);
}

void BannerManager::GetNextAd()
{
    // The first request always shows the offline banner, so the strip has content before any
    // network load.
    if (!m_activeInstance) {
        CreateOfflineInstance();
        return;
    }
    if (!WinUtils::DeviceManager::Current()->IsNetworkAvaliable() || CurrentProvidersData().empty()) {
        // An offline banner that is already active is not recreated.
        if (m_activeInstance->Type() != Banners::BannerType::OfflineBanner)
            CreateOfflineInstance();
        return;
    }
    const auto index = NextIndex(m_providerWasActive);
    // No provider can be asked now: restarting the refresh timer retries after a full interval.
    if (!index) {
        m_refreshTimer.Stop();
        m_refreshTimer.Start();
        return;
    }
    auto candidate = std::dynamic_pointer_cast<Banners::Banner>(CurrentProvidersData().at(static_cast<size_t>(*index)));
    // An entry that is not a Banner, or is the offline one, falls back to a new offline instance.
    if (!candidate || candidate->Type() == Banners::BannerType::OfflineBanner) {
        CreateOfflineInstance();
        return;
    }
    CleanTempInstance();
    m_tempInstance = std::move(candidate);
    PropertyChanged("TempInstanceName");
    if (TestMode()) {
        Logger::DebugT(ClassTag, "{0} - In test mode", m_tempInstance->Name());
        m_tempInstance->SetShowTestAds(true);
    }
    InitializeBanner();
}

void BannerManager::InitializeBanner()
{
    if (!m_tempInstance)
        return;
    const auto instance = m_tempInstance;
    AdManager::DebugControlLog(m_adManager, DebugTag, instance->Name() + ": Requesting new ad.");
    // The earlier instance's connections are dropped first, so a late result from it never reaches
    // these handlers.
    m_tempConnections.clear();
    m_tempConnections.emplace_back(instance->AdReceived.connect([this](const auto& args) { Banner_AdReceived(args); }));
    m_tempConnections.emplace_back(instance->AdError.connect([this](const auto& args) { Instance_AdError(args); }));
    m_tempConnections.emplace_back(instance->NoAd.connect([this](const auto& args) { Instance_NoAd(args); }));
    auto view = instance->RequestNewElement();
    instance->SetInitialized(true);
    // Report later reads this timer's elapsed time as the load time.
    FallbackTimer().Start();
    CallNewElementEvent(Model::AdNewElementArgs{{instance->Name()}, std::move(view)});
}

void BannerManager::CreateOfflineInstance()
{
    CleanTempInstance();
    auto offline = std::make_shared<Banners::OfflineBanner>();
    if (!m_offlineBannerPath.empty())
        offline->SetOfflineBannerPath(m_offlineBannerPath);
    m_tempInstance = std::move(offline);
    PropertyChanged("TempInstanceName");
    InitializeBanner();
}

void BannerManager::CleanTempInstance()
{
    if (!m_tempInstance)
        return;
    m_tempConnections.clear();
    // The instance that is on screen keeps its client and view.
    if (m_tempInstance != m_activeInstance)
        m_tempInstance->Clean();
    m_tempInstance.reset();
    PropertyChanged("TempInstanceName");
}

void BannerManager::CopyToActiveInstance()
{
    // A new instance of the same type as the active one does not replace it; the active instance
    // and its engagement connection stay.
    if (m_activeInstance && m_tempInstance && m_activeInstance->Type() == m_tempInstance->Type())
        return;
    m_activeConnection.disconnect();
    if (m_activeInstance)
        m_activeInstance->Clean();
    m_activeInstance = m_tempInstance;
    PropertyChanged("ActiveInstanceName");
    if (m_activeInstance)
        m_activeConnection = m_activeInstance->AdEngaged.connect([this](const auto&) { Banner_AdEngaged(); });
}

void BannerManager::Report(AdBannerBqStatus status, std::string_view statusName)
{
    // Offline loads are never reported, and no arguments are built when nobody listens.
    if (!m_tempInstance || m_tempInstance->Type() == Banners::BannerType::OfflineBanner || OnBanner.empty())
        return;
    Logger::DebugT(ClassTag, "Triggering event: banner, status: {0}", statusName);
    Model::AdBannerBqArgs args;
    args.AdProviderName = m_tempInstance->Name();
    args.Status = status;
    args.Res = FallbackTimer().TimeElapsed();
    args.P3 = CurrIndex();
    OnBanner(*this, args);
}

void BannerManager::Banner_AdReceived(const Model::AdEventArgs& args)
{
    Report(AdBannerBqStatus::Ok, "ok");
    AdManager::DebugControlLog(m_adManager, DebugTag, args.AdProviderName + ": Ad received.", Color::Green);
    // The result is reported even after rotation has stopped, but it is not shown then.
    if (!Active())
        return;
    CopyToActiveInstance();
    m_refreshTimer.Start();
    FallbackTimer().Stop();
    CallAdRecievedEvent(args);
    // A network ad clears the offline state and sets m_providerWasActive for the next provider
    // choice. An offline ad marks the offline state and moves on at once, so a network provider is
    // tried next.
    if (m_activeInstance && m_activeInstance->Type() != Banners::BannerType::OfflineBanner) {
        m_bannerControl.SetOfflineBannerDisplayed(false);
        m_providerWasActive = true;
    } else {
        m_bannerControl.SetOfflineBannerDisplayed(true);
        ResetToNextProvider();
    }
}

void BannerManager::Instance_NoAd(const Model::AdEventArgs& args)
{
    Report(AdBannerBqStatus::FailNoFill, "fail-nofill");
    AdManager::DebugControlLog(m_adManager, DebugTag, args.AdProviderName + ": No ad.", Color::Red);
    Logger::DebugT(ClassTag, "No ad for: {0}", args.AdProviderName);
    ResetToNextProvider();
}

void BannerManager::Instance_AdError(const Model::AdErrorEventArgs& args)
{
    Report(AdBannerBqStatus::FailOther, "fail-other");
    AdManager::DebugControlLog(m_adManager, DebugTag, args.AdProviderName + ": Error: " + args.ErrorMessage, Color::Red);
    Logger::DebugT(ClassTag, "{0} Error: {1}", args.AdProviderName, args.ErrorMessage);
    CallAdErrorEvent(args);
    ResetToNextProvider();
}

void BannerManager::FallbackTimerFired()
{
    Report(AdBannerBqStatus::FailTimeout, "fail-timeout");
    // Without a temporary instance, the logs carry an empty name.
    const std::string name = m_tempInstance ? m_tempInstance->Name() : std::string();
    AdManager::DebugControlLog(m_adManager, DebugTag, name + ": Fallback timer fired.");
    Logger::DebugT(ClassTag, "{0} - Fallback timer fired - fallback to next provider", name);
    Manager::FallbackTimerFired();
}

void BannerManager::Banner_AdEngaged()
{
    if (m_activeInstance && m_activeInstance->Type() == Banners::BannerType::OfflineBanner)
        OfflineAdClicked(*this);
}

void BannerManager::CallNewElementEvent(const Model::AdNewElementArgs& args)
{
    // The control parks the view before the base class notifies its listeners.
    m_bannerControl.BannerManager_OnNewElement(args.UIElement);
    Manager::CallNewElementEvent(args);
}

void BannerManager::CallAdRecievedEvent(const Model::AdEventArgs& args)
{
    m_bannerControl.BannerManager_OnAdReceived();
    Manager::CallAdRecievedEvent(args);
}

void BannerManager::ResetToNextProvider()
{
    // The refresh timer stays stopped during the next load. It restarts when an ad arrives or when
    // no provider is available.
    m_refreshTimer.Stop();
    Manager::ResetToNextProvider();
}

void BannerManager::StartTimers()
{
    m_refreshTimer.Start();
    Manager::StartTimers();
}

void BannerManager::StopTimers()
{
    m_refreshTimer.Stop();
    Manager::StopTimers();
}

void BannerManager::SetTestMode(bool testMode)
{
    Manager::SetTestMode(testMode);
    // Stopping and starting restarts the countdown with the new interval: 12 seconds in test mode,
    // otherwise the configured one.
    m_refreshTimer.Stop();
    ApplyRefreshInterval();
    m_refreshTimer.Start();
}

void BannerManager::BannerDebug_OnTestingToggle(bool on)
{
    AdManager::DebugControlLog(m_adManager, DebugTag, std::string("Testing mode: ") + (on ? "ON." : "OFF."));
    SetTestMode(on);
    SetTestMode(on);
}

} // namespace Veltrix::Ads
