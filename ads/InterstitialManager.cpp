/*
 * Implements the interstitial rotation on top of Model::Manager. Initialize takes the providers,
 * their priority and the last show time from the settings, then applies the spacing rule.
 * GetNextAd picks the next provider, cleans the current one and has InitializeInterstitial
 * subscribe to its events and start loading, with the fallback timer running meanwhile. A received
 * ad stops the timer and reports readiness, while an error or a close moves on to the next
 * provider. ShowInterstitial refuses while the spacing rule holds (outside test mode) or nothing
 * is ready; otherwise it shows the ad and records the show time.
 */
#include "ads/InterstitialManager.h"

#include "ads/AdManager.h"
#include "ads/AdSettings.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/TaskPolicies.h"

#include <chrono>

namespace Veltrix::Ads {

using WinUtils::Log::Logger;
using Color = AdManager::DebugColor;

namespace {

constexpr std::string_view ClassTag = "Veltrix.Ads.InterstitialManager";

} // namespace

InterstitialManager::InterstitialManager(std::weak_ptr<AdManager> adManager)
    : Manager(std::string(ClassTag)), m_adManager(std::move(adManager))
{
}

InterstitialManager::~InterstitialManager() = default;

void InterstitialManager::Initialize(const AdSettings& settings)
{
    std::vector<std::shared_ptr<Model::IProvider>> providers;
    // A missing provider list or priority becomes an empty one rather than failing, and each
    // configured interstitial is stored as a plain provider.
    for (const auto& provider : settings.InterstitialProvidersConfig.value_or(AdSettings::InterstitialList{}))
        providers.push_back(provider);
    SetAllProvidersData(std::move(providers));
    SetProviderList(settings.InterstitialProviderPriority.value_or(AdSettings::NameList{}));
    m_previousInterstitialShown = settings.PreviousInterstitialDateTime();
    ApplySpacingRule();
    MarkInitialized();
}

void InterstitialManager::ApplySpacingRule()
{
    // Worked case with the 180 s limit: shown at second 1000 and now 1120 gives 1000 > 940, so no
    // interstitial; now 1200 gives 1000 > 1020, false, so one may be shown.
    const auto now = Runtime::Clock::Current()->WallTime();
    // Compared as "after now less the limit": the stored time may be the earliest or the
    // latest the clock holds (never, or a damaged file), and adding to it could overflow.
    m_interstitialWasShown = m_previousInterstitialShown > now - std::chrono::seconds(INTERSTITIAL_SESSION_LIMIT);
    AdManager::DebugControlLog(m_adManager, DebugTag, m_interstitialWasShown ? "Interstitials will NOT be shown." : "Interstitials will be shown.");
}

void InterstitialManager::IsNewInterstitialSession()
{
    ApplySpacingRule();
}

void InterstitialManager::SetInterstitialsEnabled(bool enabled)
{
    // Enabling restarts the rotation; disabling stops the fallback timer and cleans the current
    // provider, which also ends a show in progress.
    if (enabled) {
        StartRotation(false);
        return;
    }
    FallbackTimer().Stop();
    CleanCurrentInstance();
}

void InterstitialManager::GetNextAd()
{
    // Without network or providers nothing changes: the current provider stays and no timer is
    // started.
    if (!WinUtils::DeviceManager::Current()->IsNetworkAvaliable() || CurrentProvidersData().empty())
        return;
    const auto index = NextIndex(m_providerWasActive);
    // No index means no provider to ask now; only the fallback timer is started and the current
    // provider is kept.
    if (!index) {
        FallbackTimer().Start();
        return;
    }
    CleanCurrentInstance();
    // An entry that is not an Interstitial casts to null, which InitializeInterstitial ignores,
    // leaving no instance; at() throws on an index beyond the list.
    m_instance = std::dynamic_pointer_cast<Interstitials::Interstitial>(CurrentProvidersData().at(static_cast<size_t>(*index)));
    InitializeInterstitial();
}

void InterstitialManager::InitializeInterstitial()
{
    if (!m_instance)
        return;
    const std::string name = m_instance->Name();
    if (!OnInterstitialRequest.empty()) {
        Logger::DebugT(ClassTag, "Triggering event: interstitial-request");
        OnInterstitialRequest(*this, name);
    }
    AdManager::DebugControlLog(m_adManager, DebugTag, name + ": Requesting new interstitial.");
    // Old subscriptions are dropped before connecting, so only the current provider's events reach
    // the handlers.
    m_instanceConnections.clear();
    m_instanceConnections.emplace_back(m_instance->AdReceived.connect([this](const auto& args) { Instance_AdReceived(args); }));
    m_instanceConnections.emplace_back(m_instance->AdEngaged.connect([this](const auto& args) { Instance_AdEngaged(args); }));
    m_instanceConnections.emplace_back(m_instance->AdError.connect([this](const auto& args) { Instance_AdError(args); }));
    m_instanceConnections.emplace_back(m_instance->AdClosed.connect([this](const auto& args) { Instance_AdClosed(args); }));
    // Test mode only turns test ads on; it never switches them off here.
    if (TestMode())
        m_instance->SetShowTestAds(true);
    m_instance->Initialize();
    // The fallback timer runs from the request until Instance_AdReceived stops it.
    FallbackTimer().Start();
    CallNewElementEvent(Model::AdNewElementArgs{{name}, nullptr});
}

void InterstitialManager::CleanCurrentInstance()
{
    // A provider never initialized, or already cleaned, is left in m_instance as it is.
    if (!m_instance || !m_instance->Initialized())
        return;
    m_instanceConnections.clear();
    // Moving out empties m_instance before Clean runs, while the local copy keeps the provider
    // alive through EndShow.
    const auto instance = std::move(m_instance);
    // Cleaning takes a shown ad off the screen without a word from the provider: end the
    // show here, or the game screen would stay left and its waiters would wait for ever.
    instance->Clean();
    if (m_showing)
        EndShow(instance.get(), instance->Name());
}

void InterstitialManager::EndShow(Model::IProvider* sender, const std::string& providerName)
{
    // The flag is cleared before any listener runs, so every listener sees no show in progress.
    m_showing = false;
    if (!OnInterstitialClose.empty()) {
        Logger::DebugT(ClassTag, "Triggering event: interstitial-close");
        OnInterstitialClose(*this, providerName);
    }
    InterstitialReadyEvent(sender, false);
    InterstitialVisibilityEvent(sender, false);
}

void InterstitialManager::CallInterstitialReadyEvent(bool ready)
{
    InterstitialReadyEvent(m_instance.get(), ready);
}

void InterstitialManager::Instance_AdReceived(const Model::AdEventArgs& args)
{
    if (!OnInterstitialLoaded.empty()) {
        Logger::DebugT(ClassTag, "Triggering event: interstitial-loaded");
        OnInterstitialLoaded(*this, args.AdProviderName);
    }
    AdManager::DebugControlLog(m_adManager, DebugTag, args.AdProviderName + ": Interstitial received.", Color::Green);
    // Readiness is reported last, after the timer is stopped and the provider is marked active for
    // the next NextIndex call.
    FallbackTimer().Stop();
    m_providerWasActive = true;
    CallAdRecievedEvent(args);
    CallInterstitialReadyEvent(true);
}

void InterstitialManager::Instance_AdError(const Model::AdErrorEventArgs& args)
{
    if (!OnInterstitialLoadFail.empty()) {
        Logger::DebugT(ClassTag, "Triggering event: interstitial-load-failed");
        OnInterstitialLoadFail(*this, args.AdProviderName);
    }
    AdManager::DebugControlLog(m_adManager, DebugTag, args.AdProviderName + ": No interstitial.", Color::Red);
    CallAdErrorEvent(args);
    ResetToNextProvider();
}

void InterstitialManager::Instance_AdEngaged(const Model::AdEventArgs& args)
{
    if (!OnInterstitialClick.empty()) {
        Logger::DebugT(ClassTag, "Triggering event: interstitial-click");
        OnInterstitialClick(*this, args.AdProviderName);
    }
    Logger::DebugT(ClassTag, "Interstitial clicked for provider: {0}", args.AdProviderName);
}

void InterstitialManager::Instance_AdClosed(const Model::AdEventArgs& args)
{
    EndShow(m_instance.get(), args.AdProviderName);
    // A close ends the show and then moves on to load the next ad.
    ResetToNextProvider();
}

bool InterstitialManager::ShowInterstitial()
{
    // Test mode skips the spacing rule, not the readiness check.
    if (m_interstitialWasShown && !TestMode()) {
        AdManager::DebugControlLog(m_adManager, DebugTag, "Interstitial was already shown this session.");
        return false;
    }
    if (!m_instance || !m_instance->InterstitialReady()) {
        if (!OnInterstitialFail.empty()) {
            Logger::DebugT(ClassTag, "Triggering event: interstitial-fail");
            OnInterstitialFail(*this);
        }
        AdManager::DebugControlLog(m_adManager, DebugTag, "Interstitial wasn't ready.");
        return false;
    }
    const std::string name = m_instance->Name();
    if (!OnInterstitialShow.empty()) {
        Logger::DebugT(ClassTag, "Triggering event: interstitial-show");
        OnInterstitialShow(*this, name);
    }
    AdManager::DebugControlLog(m_adManager, DebugTag, "Showing Interstitial.");
    // Keep the provider: a show that fails raises its close later, not inside this call.
    const auto instance = m_instance;
    m_showing = true;
    instance->ShowInterstitial();
    InterstitialVisibilityEvent(instance.get(), true);
    // The show time is kept in memory and saved only while the AdManager still exists; the
    // once-per-run flag is set either way.
    m_previousInterstitialShown = Runtime::Clock::Current()->WallTime();
    if (const auto owner = m_adManager.lock())
        Runtime::Forget(owner->SavePreviousInterstitialShown(m_previousInterstitialShown));
    m_interstitialWasShown = true;
    return true;
}

void InterstitialManager::StartTimers()
{
    // A loaded ad makes this a no-op, so the rotation timers do not replace it.
    if (m_instance && m_instance->InterstitialReady())
        return;
    Manager::StartTimers();
}

void InterstitialManager::DebugControl_OnTestingToggle(bool on)
{
    AdManager::DebugControlLog(m_adManager, DebugTag, std::string("Testing mode: ") + (on ? "ON." : "OFF."));
    SetTestMode(on);
    SetTestMode(on);
}

} // namespace Veltrix::Ads
