/*
 * Coordinates the shared AdManager for the game. Instance and SetInstance guard one process-wide
 * pointer with a mutex. InitManager builds the banner and interstitial managers once, wires their
 * signals to tracker reports, the game-screen hooks and the debug panel's testing switch, then
 * starts their initialization and replays any grid document held back earlier. Grid documents from
 * other threads are queued to the UI thread, and a weak pointer to m_alive drops them once this
 * object is gone. CreateBanner and CleanupBanner move the strip's view and the debug panel in and
 * out of a page container and raise BannerLayoutChanged. ShowInterstitialIfReady gates each show
 * on the ready flag, a stored per-session count and a one-shot allow latch.
 */
#include "ads/GameAdManagerBase.h"

#include "ads/BannerManager.h"
#include "ads/DebugControl.h"
#include "ads/InHouseBannerManager.h"
#include "ads/InterstitialManager.h"
#include "ads/InterstitialOverlayPresenter.h"
#include "ads/Network/AdNetworkClient.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Parlora/ParloraSettings.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"

#include <mutex>

namespace Veltrix::Ads {

using WinUtils::Log::Logger;

namespace {

// The event group passed to the tracker by both Report and ReportBanner.
constexpr const char* AdsGroup = "ads";

// Function-local statics give one mutex and one slot per process, each initialized on first call;
// C++ makes that first initialization thread-safe.
std::mutex& InstanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<GameAdManagerBase>& InstanceSlot()
{
    static std::shared_ptr<GameAdManagerBase> instance;
    return instance;
}

} // namespace

GameAdManagerBase::GameAdManagerBase() : m_adManager(std::make_shared<Ads::AdManager>()) {}

GameAdManagerBase::~GameAdManagerBase() = default;

// The shared pointer is copied out under the lock, so the caller keeps its instance alive even if
// SetInstance replaces the slot right after.
std::shared_ptr<GameAdManagerBase> GameAdManagerBase::Instance()
{
    std::lock_guard lock(InstanceMutex());
    return InstanceSlot();
}

void GameAdManagerBase::SetInstance(std::shared_ptr<GameAdManagerBase> instance)
{
    std::lock_guard lock(InstanceMutex());
    InstanceSlot() = std::move(instance);
}

// Before InitManager has finished, this registers; once m_isInitialized is set, it does nothing.
void GameAdManagerBase::RegisterForGridEvents()
{
    if (!m_isInitialized)
        RegisterGridEvents();
}

void GameAdManagerBase::InitManager(std::optional<std::string> offlineBannerUri, bool enableBanners, bool enableInterstitials)
{
    Runtime::AssertUiThread();
    // With both kinds off, nothing is built and m_isInitialized stays false, so a later call with
    // ads enabled still initializes fully.
    if (!enableBanners && !enableInterstitials) {
        Logger::DebugT(TAG, "Ads are disabled. AdManager will not initialize.");
        return;
    }
    if (m_isInitialized) {
        Logger::DebugT(TAG, "AdManager already initialized.");
        return;
    }
    // The panel is made before the managers so that ConnectTestingSwitch, further down, finds it.
    if (Parlora::ParloraSettings::IsDevel() || Parlora::ParloraSettings::IsProd())
        CreateDebugControl();
    // Banners need both the flag and an offline banner path. Without a path no banner manager
    // exists, and CreateBanner later hosts no strip.
    if (enableBanners && offlineBannerUri) {
        auto banners = std::make_shared<BannerManager>(m_adManager);
        banners->SetOfflineBannerPath(*offlineBannerUri);
        SubscribeBannerEvents(*banners);
        m_adManager->SetBannerManager(std::move(banners));
    }
    if (enableInterstitials) {
        // Interstitials show as our full-screen overlay unless one was put in place.
        if (!Network::AdNetworkClient::InterstitialPresenter())
            Network::AdNetworkClient::SetInterstitialPresenter(std::make_shared<InterstitialOverlayPresenter>());
        auto interstitials = std::make_shared<InterstitialManager>(m_adManager);
        SubscribeInterstitialEvents(*interstitials);
        // This lookup finds the banner manager only because it was set just above. Without it, the
        // interstitial manager is installed with no link to the strip.
        if (const auto& banners = m_adManager->GetBannerManager()) {
            m_connections.emplace_back(interstitials->InterstitialVisibilityEvent.connect(
                [banners = banners.get()](Model::IProvider*, bool visible) { banners->InterstitialManager_InterstitialVisibilityEvent(visible); }));
        }
        m_adManager->SetInterstitialManager(std::move(interstitials));
    }
    // Returns at once when no debug panel was made. Each toggle looks up the managers again when
    // it fires.
    ConnectTestingSwitch();
    // The initialization task is handed to Runtime::Forget rather than awaited, so InitManager
    // returns before the managers finish.
    Runtime::Forget(m_adManager->InitializeAdManagers());
    // A document that ApplyGridData held because no manager existed yet is passed on here, once;
    // the slot is then emptied.
    if (auto pending = std::move(m_pendingGridData)) {
        m_pendingGridData.reset();
        Runtime::Forget(m_adManager->NewGridDataReceived(std::move(pending)));
    }
    // Set last, so each early return above leaves the manager uninitialized and
    // RegisterForGridEvents still active.
    m_isInitialized = true;
}

void GameAdManagerBase::CreateDebugControl()
{
    // A testers' aid: ads run without it when its markup cannot be loaded.
    try {
        // If construction throws, the error is logged and the AdManager gets no panel from here,
        // so ConnectTestingSwitch and CreateBanner skip it.
        m_adManager->SetDebugControl(std::make_shared<DebugControl>(m_adManager));
    } catch (const std::exception& e) {
        Logger::ErrorT(TAG, e, "No ads debug panel");
    }
}

void GameAdManagerBase::ConnectTestingSwitch()
{
    const auto& debug = m_adManager->GetDebugControl();
    if (!debug)
        return;
    // The AdManager is held weakly, so a toggle after it is gone does nothing. Otherwise each
    // manager present is told in turn: banners, then interstitials, then in-house banners.
    m_connections.emplace_back(debug->OnTestingToggle.connect([weak = std::weak_ptr<Ads::AdManager>(m_adManager)](auto&, bool on) {
        const auto adManager = weak.lock();
        if (!adManager)
            return;
        if (const auto& banners = adManager->GetBannerManager())
            banners->BannerDebug_OnTestingToggle(on);
        if (const auto& interstitials = adManager->GetInterstitialManager())
            interstitials->DebugControl_OnTestingToggle(on);
        if (const auto& inHouse = adManager->GetInHouseBannerManager())
            inHouse->DebugControl_OnTestingToggle(on);
    }));
}

void GameAdManagerBase::OnGridDataLoaded(std::shared_ptr<const nlohmann::json> jsonData, std::chrono::system_clock::time_point)
{
    // Grid events arrive on the thread that loaded the grid; the managers and the held
    // document belong to the UI thread.
    Runtime::CallOnUiThread([weak = std::weak_ptr<bool>(m_alive), this, jsonData = std::move(jsonData)]() mutable {
        // m_alive's weak pointer expires when this object is destroyed, so a call still queued
        // after that skips ApplyGridData. The raw this is touched only after this check.
        if (weak.lock())
            ApplyGridData(std::move(jsonData));
    });
}

std::function<void(const nlohmann::json&)> GameAdManagerBase::GridDataHandler()
{
    // The handler captures only a weak pointer and the raw this, so building or raising it reads
    // no member.
    return [weak = std::weak_ptr<bool>(m_alive), this](const nlohmann::json& grid) {
        // The grid is copied into a shared document at call time, since the caller's reference
        // need not outlive the queued call.
        Runtime::CallOnUiThread([weak, this, data = std::make_shared<const nlohmann::json>(grid)]() mutable {
            if (weak.lock())
                ApplyGridData(std::move(data));
        });
    };
}

void GameAdManagerBase::ApplyGridData(std::shared_ptr<const nlohmann::json> jsonData)
{
    // With neither manager built (before InitManager, or with ads off), only the latest document
    // is held; each new one replaces the last.
    if (!m_adManager->GetInterstitialManager() && !m_adManager->GetBannerManager()) {
        m_pendingGridData = std::move(jsonData);
        return;
    }
    // Drops any older held document, since the newer one is passed on directly.
    m_pendingGridData.reset();
    Runtime::Forget(m_adManager->NewGridDataReceived(std::move(jsonData)));
}

void GameAdManagerBase::ShowInterstitialIfReady()
{
    if (!m_interstitialReady)
        return;
    const std::int32_t shown = m_interstitialsShownThisSession.Value();
    // Example: with the default limit of 1 and a stored count of 1, the call returns here unless
    // AppConfiguration::IgnoreSessionChecks is on.
    if (shown >= m_maxInterstitialsPerSession && !Core::AppConfiguration::IgnoreSessionChecks())
        return;
    if (!m_interstitialAllow) {
        Logger::DebugT(TAG, "Interstitial is not allowed at this time, not showing interstitial.");
        return;
    }
    // The latch is cleared before the manager check, so every attempt that gets this far needs
    // another AllowNextInterstitial, even one that shows nothing.
    m_interstitialAllow = false;
    const auto& interstitials = m_adManager->GetInterstitialManager();
    if (!interstitials) {
        Logger::DebugT(TAG, "InterstitialManager is null, not showing interstitial.");
        return;
    }
    if (m_interstitialReady) {
        // The stored count is raised before the show call, so a show that then fails still counts
        // toward the session limit.
        m_interstitialsShownThisSession.SetValue(m_interstitialsShownThisSession.Value() + 1);
        interstitials->ShowInterstitial();
    }
}

void GameAdManagerBase::OnNewSession(double, double, const std::string&)
{
    // The count is a stored property, so it would carry over between sessions without this reset.
    m_interstitialsShownThisSession.SetValue(0);
}

void GameAdManagerBase::SubscribeInterstitialEvents(InterstitialManager& manager)
{
    // The flag mirrors the manager's most recent ready event, true or false.
    m_connections.emplace_back(manager.InterstitialReadyEvent.connect([this](Model::IProvider*, bool ready) { m_interstitialReady = ready; }));
    m_connections.emplace_back(manager.InterstitialVisibilityEvent.connect([this](Model::IProvider*, bool visible) {
        // Only the hiding edge is handled here; the showing side runs through OnInterstitialShow
        // below.
        if (visible)
            return;
        // Pairs with LeaveGameScreen in OnInterstitialShow under the same caller id, and runs
        // before listeners hear InterstitialClosed.
        EnterGameScreen(INTERSTITIAL_CALLER_ID);
        InterstitialClosed(*this);
    }));
    m_connections.emplace_back(manager.OnInterstitialRequest.connect([](auto&, const std::string& p) { Report("interstitial-request", p); }));
    m_connections.emplace_back(manager.OnInterstitialLoaded.connect([](auto&, const std::string& p) { Report("interstitial-loaded", p); }));
    m_connections.emplace_back(manager.OnInterstitialLoadFail.connect([](auto&, const std::string& p) { Report("interstitial-load-fail", p); }));
    m_connections.emplace_back(manager.OnInterstitialShow.connect([this](auto&, const std::string& provider) {
        LeaveGameScreen(INTERSTITIAL_CALLER_ID);
        InterstitialShowing(*this);
        Report("interstitial-show", provider);
    }));
    m_connections.emplace_back(manager.OnInterstitialClick.connect([](auto&, const std::string& p) { Report("interstitial-click", p); }));
    m_connections.emplace_back(manager.OnInterstitialClose.connect([](auto&, const std::string& p) { Report("interstitial-close", p); }));
    // This event carries no provider, so the report's provider field is empty.
    m_connections.emplace_back(manager.OnInterstitialFail.connect([](auto&) { Report("interstitial-fail", {}); }));
}

void GameAdManagerBase::SubscribeBannerEvents(BannerManager& manager)
{
    m_connections.emplace_back(manager.OfflineAdClicked.connect([this](auto&) { OfflineAdClicked(*this); }));
    m_connections.emplace_back(manager.OnBanner.connect([](auto&, const Model::AdBannerBqArgs& args) { ReportBanner(args); }));
    // Relays the AdManager's initialized event to this banner manager through a connection held
    // with the others.
    m_connections.emplace_back(m_adManager->OnAdManagersInitialized.connect([banners = &manager](auto&, bool) {
        banners->AdManager_OnAdManagersInitialized();
    }));
    // The strip's container shows while the banner manager shows the strip, and the page
    // hears of each change.
    m_connections.emplace_back(manager.GetBannerControl().PropertyChanged.connect([this](std::string_view name) {
        // Ignores other properties, and any change while no container is hosted (before
        // CreateBanner or after CleanupBanner).
        if (name != "LayoutVisible" || !m_bannerContainer)
            return;
        SetContainerVisible(GetBannerControl()->LayoutVisible());
        FireBannerLayoutChangedEvent();
    }));
}

BannerControl* GameAdManagerBase::GetBannerControl() const
{
    // Null when no banner manager was built.
    const auto& banners = m_adManager->GetBannerManager();
    return banners ? &banners->GetBannerControl() : nullptr;
}

DebugControl* GameAdManagerBase::AdsDebugControl() const
{
    return m_adManager->GetDebugControl().get();
}

void GameAdManagerBase::OnWindowSizeChanged(double layoutWidth, double)
{
    if (BannerControl* control = GetBannerControl()) {
        control->SetBannerWidth(layoutWidth);
        // Keeps the 6.4 : 1 shape, for example a width of 1280 gives a height of 200. The layout
        // height is not used.
        control->SetBannerHeight(layoutWidth / 6.4);
        FireBannerLayoutChangedEvent();
    }
}

void GameAdManagerBase::FireBannerLayoutChangedEvent()
{
    // Nothing is built or raised without a container or a listener. Without a banner control the
    // arguments keep their default values.
    if (!m_bannerContainer || BannerLayoutChanged.empty())
        return;
    BannerLayoutChangedEventArgs args;
    if (BannerControl* control = GetBannerControl()) {
        // Visible only when both the container and the strip's own layout are visible.
        args.Visible = m_bannerContainer->isVisible() && control->LayoutVisible();
        args.BannerWidth = control->BannerWidth();
        args.BannerHeight = control->BannerHeight();
    }
    BannerLayoutChanged(*this, args);
}

void GameAdManagerBase::SetContainerVisible(bool visible)
{
    Runtime::Xaml::Element::SetVisibility(m_bannerContainer, visible ? Runtime::Xaml::Visibility::Visible
                                                                      : Runtime::Xaml::Visibility::Collapsed);
}

void GameAdManagerBase::CreateBanner(QQuickItem* bannerContainer, Runtime::Xaml::Element::Alignment bannerVerticalAlignment,
                                     bool showDebugControl)
{
    Runtime::AssertUiThread();
    BannerControl* control = GetBannerControl();
    // The strip's view leaves any earlier parent before it is appended to the new container.
    if (bannerContainer && control && control->HasView())
        Runtime::Xaml::Element::RemoveFromParent(control->View().get());
    const auto& debug = m_adManager->GetDebugControl();
    // The debug panel moves even where no banners run. It is detached even when showDebugControl
    // is false, so it leaves any earlier container.
    if (bannerContainer && debug) {
        m_bannerContainer = bannerContainer;
        Runtime::Xaml::Element::RemoveFromParent(debug.get());
        if (showDebugControl) {
            Runtime::Xaml::Element::SetVerticalAlignment(debug.get(), Runtime::Xaml::Element::End);
            Runtime::Xaml::Element::AppendChild(bannerContainer, debug);
        }
    }
    if (!control)
        return;
    // A null container here clears m_bannerContainer, and nothing is hosted.
    m_bannerContainer = bannerContainer;
    if (!m_bannerContainer)
        return;
    if (auto view = control->View()) {
        Runtime::Xaml::Element::SetVerticalAlignment(view.get(), bannerVerticalAlignment);
        // A strip narrower than the page (a wide window) sits in its middle.
        Runtime::Xaml::Element::SetHorizontalAlignment(view.get(), Runtime::Xaml::Element::Center);
        // The strip counts as docked only when aligned to the bottom.
        control->SetDocked(bannerVerticalAlignment == Runtime::Xaml::Element::End);
        Runtime::Xaml::Element::AppendChild(m_bannerContainer, std::move(view));
    }
    // Collapsed until the banner manager shows the strip; a strip it shows already (hosted
    // again by a page that came back) shows at once, as no further change will come.
    SetContainerVisible(control->LayoutVisible());
    FireBannerLayoutChangedEvent();
}

void GameAdManagerBase::CleanupBanner()
{
    Runtime::AssertUiThread();
    if (!m_bannerContainer)
        return;
    // The debug panel leaves with the page, also where no banners run.
    if (const auto& debug = m_adManager->GetDebugControl())
        Runtime::Xaml::Element::RemoveFromParent(debug.get());
    BannerControl* control = GetBannerControl();
    if (!control)
        return;
    // Only a visible container is collapsed and announced, while it is still known.
    if (m_bannerContainer->isVisible()) {
        SetContainerVisible(false);
        FireBannerLayoutChangedEvent();
    }
    if (control->HasView())
        Runtime::Xaml::Element::RemoveFromParent(control->View().get());
    m_bannerContainer = nullptr;
    FireBannerLayoutChangedEvent();
}

// Leaves the view in place; the next LayoutVisible change from the banner control can show the
// container again.
void GameAdManagerBase::HideAdBanner()
{
    if (m_bannerContainer && m_bannerContainer->isVisible()) {
        SetContainerVisible(false);
        FireBannerLayoutChangedEvent();
    }
}

void GameAdManagerBase::ReportBanner(const Model::AdBannerBqArgs& args)
{
    const char* status = nullptr;
    // A status not listed here leaves status null, and nothing is reported.
    switch (args.Status) {
    case Model::AdBannerBqStatus::Ok:
        status = "ok";
        break;
    case Model::AdBannerBqStatus::FailNoFill:
        status = "fail-nofill";
        break;
    case Model::AdBannerBqStatus::FailTimeout:
        status = "fail-timeout";
        break;
    case Model::AdBannerBqStatus::FailOther:
        status = "fail-other";
        break;
    }
    const auto tracker = Parlora::Events::EventTracker::Instance();
    if (!status || !tracker)
        return;
    // Res is sent as milliseconds and P3 as an optional integer; the sixth argument is left empty.
    tracker->AddEvent(AdsGroup, "banner", std::chrono::milliseconds(args.Res), status, args.AdProviderName,
                      std::optional<std::int64_t>(args.P3), std::nullopt, args.P5);
}

void GameAdManagerBase::Report(const std::string& eventId, const std::string& provider)
{
    // Sends an empty string for the third field. Nothing is sent when no tracker instance exists.
    if (const auto tracker = Parlora::Events::EventTracker::Instance())
        tracker->AddEvent(AdsGroup, eventId, std::string(), provider);
}

} // namespace Veltrix::Ads
