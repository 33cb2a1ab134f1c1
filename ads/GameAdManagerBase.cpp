#include "ads/GameAdManagerBase.h"

#include "ads/BannerManager.h"
#include "ads/InterstitialManager.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"

#include <mutex>

namespace Veltrix::Ads {

using WinUtils::Log::Logger;

namespace {

constexpr const char* AdsGroup = "ads";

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

void GameAdManagerBase::RegisterForGridEvents()
{
    if (!m_isInitialized)
        RegisterGridEvents();
}

void GameAdManagerBase::InitManager(std::optional<std::string> offlineBannerUri, bool enableBanners, bool enableInterstitials)
{
    Runtime::AssertUiThread();
    if (!enableBanners && !enableInterstitials)
        return;
    if (m_isInitialized) {
        Logger::DebugT(TAG, "AdManager already initialized.");
        return;
    }
    if (enableBanners && offlineBannerUri) {
        auto banners = std::make_shared<BannerManager>(m_adManager);
        banners->SetOfflineBannerPath(*offlineBannerUri);
        SubscribeBannerEvents(*banners);
        m_adManager->SetBannerManager(std::move(banners));
    }
    if (enableInterstitials) {
        auto interstitials = std::make_shared<InterstitialManager>(m_adManager);
        SubscribeInterstitialEvents(*interstitials);
        if (const auto& banners = m_adManager->GetBannerManager()) {
            m_connections.emplace_back(interstitials->InterstitialVisibilityEvent.connect(
                [banners = banners.get()](Model::IProvider*, bool visible) { banners->InterstitialManager_InterstitialVisibilityEvent(visible); }));
        }
        m_adManager->SetInterstitialManager(std::move(interstitials));
    }
    Runtime::Forget(m_adManager->InitializeAdManagers());
    if (auto pending = std::move(m_pendingGridData)) {
        m_pendingGridData.reset();
        Runtime::Forget(m_adManager->NewGridDataReceived(std::move(pending)));
    }
    m_isInitialized = true;
}

void GameAdManagerBase::OnGridDataLoaded(std::shared_ptr<const nlohmann::json> jsonData, std::chrono::system_clock::time_point)
{
    // Grid events arrive on the thread that loaded the grid; the managers and the held
    // document belong to the UI thread.
    Runtime::CallOnUiThread([weak = std::weak_ptr<bool>(m_alive), this, jsonData = std::move(jsonData)]() mutable {
        if (weak.lock())
            ApplyGridData(std::move(jsonData));
    });
}

void GameAdManagerBase::ApplyGridData(std::shared_ptr<const nlohmann::json> jsonData)
{
    if (!m_adManager->GetInterstitialManager() && !m_adManager->GetBannerManager()) {
        m_pendingGridData = std::move(jsonData);
        return;
    }
    m_pendingGridData.reset();
    Runtime::Forget(m_adManager->NewGridDataReceived(std::move(jsonData)));
}

void GameAdManagerBase::ShowInterstitialIfReady()
{
    if (!m_interstitialReady)
        return;
    const std::int32_t shown = m_interstitialsShownThisSession.Value();
    if (shown >= m_maxInterstitialsPerSession && !Core::AppConfiguration::IgnoreSessionChecks())
        return;
    if (!m_interstitialAllow) {
        Logger::DebugT(TAG, "Interstitial is not allowed at this time, not showing interstitial.");
        return;
    }
    m_interstitialAllow = false;
    const auto& interstitials = m_adManager->GetInterstitialManager();
    if (!interstitials) {
        Logger::DebugT(TAG, "InterstitialManager is null, not showing interstitial.");
        return;
    }
    if (m_interstitialReady) {
        m_interstitialsShownThisSession.SetValue(m_interstitialsShownThisSession.Value() + 1);
        interstitials->ShowInterstitial();
    }
}

void GameAdManagerBase::OnNewSession(double, double, const std::string&)
{
    m_interstitialsShownThisSession.SetValue(0);
}

void GameAdManagerBase::SubscribeInterstitialEvents(InterstitialManager& manager)
{
    m_connections.emplace_back(manager.InterstitialReadyEvent.connect([this](Model::IProvider*, bool ready) { m_interstitialReady = ready; }));
    m_connections.emplace_back(manager.InterstitialVisibilityEvent.connect([this](Model::IProvider*, bool visible) {
        if (visible)
            return;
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
    m_connections.emplace_back(manager.OnInterstitialFail.connect([](auto&) { Report("interstitial-fail", {}); }));
}

void GameAdManagerBase::SubscribeBannerEvents(BannerManager& manager)
{
    m_connections.emplace_back(manager.OfflineAdClicked.connect([this](auto&) { OfflineAdClicked(*this); }));
    m_connections.emplace_back(manager.OnBanner.connect([](auto&, const Model::AdBannerBqArgs& args) { ReportBanner(args); }));
    m_connections.emplace_back(m_adManager->OnAdManagersInitialized.connect([banners = &manager](auto&, bool) {
        banners->AdManager_OnAdManagersInitialized();
    }));
}

BannerControl* GameAdManagerBase::GetBannerControl() const
{
    const auto& banners = m_adManager->GetBannerManager();
    return banners ? &banners->GetBannerControl() : nullptr;
}

void GameAdManagerBase::OnWindowSizeChanged(double layoutWidth, double)
{
    if (BannerControl* control = GetBannerControl()) {
        control->SetBannerWidth(layoutWidth);
        control->SetBannerHeight(layoutWidth / 6.4);
    }
}

void GameAdManagerBase::ReportBanner(const Model::AdBannerBqArgs& args)
{
    const char* status = nullptr;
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
    tracker->AddEvent(AdsGroup, "banner", std::chrono::milliseconds(args.Res), status, args.AdProviderName,
                      std::optional<std::int64_t>(args.P3), std::nullopt, args.P5);
}

void GameAdManagerBase::Report(const std::string& eventId, const std::string& provider)
{
    if (const auto tracker = Parlora::Events::EventTracker::Instance())
        tracker->AddEvent(AdsGroup, eventId, std::string(), provider);
}

} // namespace Veltrix::Ads
