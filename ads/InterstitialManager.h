#pragma once

#include "ads/Interstitials/Interstitial.h"
#include "ads/Model/Manager.h"
#include "runtime/clock/Clock.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::Ads {

class AdManager;

// Rotates the interstitial providers until one has an ad loaded, reports readiness,
// shows the loaded ad on request and keeps interstitials at least 180 s apart across
// runs (and to one per run). Closing an ad starts loading the next one at once.
// UI thread.
class InterstitialManager final : public Model::Manager {
public:
    static constexpr std::int32_t INTERSTITIAL_SESSION_LIMIT = 180;
    static constexpr std::string_view DebugTag = "IntersMng";

    // `adManager` (may be null) stores the show times and takes the debug lines.
    explicit InterstitialManager(std::weak_ptr<AdManager> adManager);
    ~InterstitialManager() override;

    void Initialize(const AdSettings& settings) override;
    void SetInterstitialsEnabled(bool enabled);
    bool ShowInterstitial();
    void GetNextAd() override;
    void StartTimers() override;
    // Repeats the spacing rule against the stored time (nothing calls it in the app).
    void IsNewInterstitialSession();
    // The debug overlay's testing switch.
    void DebugControl_OnTestingToggle(bool on);

    const std::shared_ptr<Interstitials::Interstitial>& Instance() const { return m_instance; }
    bool InterstitialWasShown() const { return m_interstitialWasShown; }
    bool InterstitialShowing() const { return m_showing; }

    boost::signals2::signal<void(Model::IProvider*, bool)> InterstitialReadyEvent;
    boost::signals2::signal<void(Model::IProvider*, bool)> InterstitialVisibilityEvent;
    using ProviderEvent = boost::signals2::signal<void(Manager&, const std::string&)>;
    ProviderEvent OnInterstitialRequest;
    ProviderEvent OnInterstitialLoaded;
    ProviderEvent OnInterstitialShow;
    ProviderEvent OnInterstitialClick;
    ProviderEvent OnInterstitialClose;
    ProviderEvent OnInterstitialLoadFail;
    boost::signals2::signal<void(Manager&)> OnInterstitialFail;

private:
    void InitializeInterstitial();
    void CleanCurrentInstance();
    void CallInterstitialReadyEvent(bool ready);
    // The shown ad is gone: reports the close and that nothing is ready or visible.
    void EndShow(Model::IProvider* sender, const std::string& providerName);
    void ApplySpacingRule();

    void Instance_AdReceived(const Model::AdEventArgs& args);
    void Instance_AdError(const Model::AdErrorEventArgs& args);
    void Instance_AdEngaged(const Model::AdEventArgs& args);
    void Instance_AdClosed(const Model::AdEventArgs& args);

    std::weak_ptr<AdManager> m_adManager;
    bool m_interstitialWasShown = false;
    bool m_providerWasActive = false;
    // Between a show and its close.
    bool m_showing = false;
    std::shared_ptr<Interstitials::Interstitial> m_instance;
    Runtime::Clock::WallTimePoint m_previousInterstitialShown{};
    std::vector<boost::signals2::scoped_connection> m_instanceConnections;
};

} // namespace Veltrix::Ads
