#pragma once

#include "ads/Model/AdDispatcherTimer.h"
#include "ads/Model/AdEventArgs.h"
#include "ads/Model/IProvider.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::Ads {
class AdSettings;
}

namespace Veltrix::Ads::Model {

// The rotation of one kind of provider (banners or interstitials): the configured
// providers, the priority order made from their names, the rotation index with its rule
// for a whole pass, and the load time-out (fallback) timer. Subclasses load their kind
// of ad in GetNextAd.
//
// Pass rule: providers are asked in list order. After the last one a new pass starts at
// once when some provider filled in this pass; otherwise the index returns to the start
// and the subclass's wait timer begins the next pass.
//
// Timers run on the replaceable clock. UI thread only (the ad network client raises its
// events there).
class Manager {
public:
    static constexpr std::int32_t DEFAULT_AD_LOAD_TIMEOUT = 10;
    static constexpr std::int32_t TEST_FALLBACK_INTERVAL = 5;
    // CurrIndex before the first provider of a pass.
    static constexpr std::int32_t StartSentinel = std::numeric_limits<std::int32_t>::min();

    explicit Manager(std::string logTag);
    virtual ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    virtual void Initialize(const AdSettings& settings) = 0;

    // The accepted priority names; setting validates them against the configured providers.
    const std::vector<std::string>& ProviderList() const { return m_providerList; }
    void SetProviderList(const std::vector<std::string>& providerNames);
    const std::vector<std::shared_ptr<IProvider>>& AllProvidersData() const { return m_allProvidersData; }
    void SetAllProvidersData(std::vector<std::shared_ptr<IProvider>> providers) { m_allProvidersData = std::move(providers); }
    std::vector<std::string> GetAllProvidersList() const;
    const std::vector<std::shared_ptr<IProvider>>& CurrentProvidersData() const { return m_currentProvidersData; }

    bool TestMode() const { return m_testMode; }
    void SetTestModeFlag(bool value) { m_testMode = value; }
    bool Active() const { return m_active; }
    bool IsInitialized() const { return m_isInitialized; }
    std::int32_t AdLoadTimeout() const { return m_loadTimeoutInterval; }
    std::int32_t CurrIndex() const { return m_currIndex; }
    AdDispatcherTimer& FallbackTimer() { return *m_fallbackTimer; }

    void StartRotation(bool resumeTimers);
    void StopRotation();
    void RestartRotation();
    void SetDebugLabelVisible(bool visible);

    virtual void StartTimers();
    virtual void StopTimers();
    virtual void ResetToNextProvider();
    virtual void GetNextAd() = 0;
    virtual void SetTestMode(bool testEnabled);

    // The app is suspending / resuming: timers stop and start again while rotating. The
    // manager hears the app's window being hidden and shown again on the event bus.
    void OnAppSuspending();
    void OnAppResuming();

    boost::signals2::signal<void(Manager&, const AdNewElementArgs&)> OnNewElement;
    boost::signals2::signal<void(Manager&, const AdEventArgs&)> OnAdReceived;
    boost::signals2::signal<void(Manager&, const AdErrorEventArgs&)> OnAdError;
    boost::signals2::signal<void(Manager&, bool)> OnDebugLabelVisible;

protected:
    virtual void FallbackTimerFired();
    virtual void CallNewElementEvent(const AdNewElementArgs& args);
    virtual void CallAdRecievedEvent(const AdEventArgs& args);
    void CallAdErrorEvent(const AdErrorEventArgs& args);

    // The index the pass rule picks next, which becomes CurrIndex; none when the pass
    // ended without a fill (CurrIndex is then the start sentinel and the caller starts
    // its wait timer). `providerWasActive` is the subclass's fill flag of the pass.
    std::optional<std::int32_t> NextIndex(bool& providerWasActive);
    void ApplyFallbackInterval();
    void SetLoadTimeout(std::int32_t seconds) { m_loadTimeoutInterval = seconds; }
    void MarkInitialized() { m_isInitialized = true; }
    const std::string& LogTag() const { return m_logTag; }

private:
    class LifecycleListener;

    std::string m_logTag;
    bool m_isInitialized = false;
    std::vector<std::string> m_providerList;
    std::vector<std::shared_ptr<IProvider>> m_allProvidersData;
    std::int32_t m_loadTimeoutInterval = DEFAULT_AD_LOAD_TIMEOUT;
    bool m_testMode = false;
    std::vector<std::shared_ptr<IProvider>> m_currentProvidersData;
    std::int32_t m_currIndex = StartSentinel;
    std::unique_ptr<AdDispatcherTimer> m_fallbackTimer;
    bool m_active = false;
    boost::signals2::scoped_connection m_fallbackConnection;
    std::shared_ptr<LifecycleListener> m_lifecycle;
};

} // namespace Veltrix::Ads::Model
