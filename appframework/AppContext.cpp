/*
 * Creates, wires and initialises the app-wide services held by AppContext, and forwards the app's
 * life-cycle events to them. The one installed context sits in a mutex-guarded holder that
 * Instance reads and SetInstance swaps. Construction builds each service and replaces the
 * do-nothing event tracker and push manager where needed, installing the replacements as the
 * process-wide instances only at its end. ApplyProperties then connects the services, InitObjects
 * starts them in a set order, and the On* hooks pass each event on.
 */
#include "appframework/AppContext.h"

#include "Parlora/Veltrix/XAML/AgeGateControl.h"
#include "Parlora/Veltrix/XAML/AgeGateResult.h"
#include "ads/VideoClipProvider.h"
#include "economy/VirtualCurrency/VcaSaveStateHelper.h"
#include "network/Analytics/BigQuery/BigQueryTracker.h"
#include "network/Analytics/Google/GoogleAnalyticsTracker.h"
#include "network/Data/AppData.h"
#include "network/Data/EventingAppSession.h"
#include "network/Data/UserData.h"
#include "network/Gleamnets/Grid/GridManager.h"
#include "network/Notifications/PushNotificationChannel.h"
#include "network/Parlora/Events/WinRTEventTracker.h"
#include "network/Parlora/Events/WinRTPushNotificationManager.h"
#include "network/Promo/Grid/GridManager.h"
#include "network/Promo/GridHtml/GridHtmlManager.h"
#include "network/Promo/News/NewsManager.h"
#include "network/Settings/AppSettings.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Parlora/Events/DummyEventTracker.h"
#include "platform/Parlora/Events/DummyPushNotificationManager.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Parlora/Events/PushNotificationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Parlora/ParloraSettings.h"
#include "platform/WinUtils/Log/Logger.h"

#include <utility>

namespace Veltrix::Core {

using WinUtils::Log::Logger;

namespace {

// The process-wide slot of the installed context; `mutex` guards each read and each swap of
// `context`.
struct InstanceHolder {
    std::mutex mutex;
    std::shared_ptr<AppContext> context;
};

InstanceHolder& TheInstance()
{
    static InstanceHolder holder;
    return holder;
}

} // namespace

std::shared_ptr<AppContext> AppContext::Instance()
{
    InstanceHolder& holder = TheInstance();
    std::lock_guard lock(holder.mutex);
    // Returns a copy of the shared pointer, so the caller keeps the context alive even if it is
    // replaced meanwhile.
    return holder.context;
}

void AppContext::SetInstance(std::shared_ptr<AppContext> context)
{
    InstanceHolder& holder = TheInstance();
    std::lock_guard lock(holder.mutex);
    // The previous context is released after the lock, in `context`'s destructor.
    std::swap(holder.context, context);
}

AppContext::AppContext() { InstantiateObjects(); }

AppContext::~AppContext() = default;

void AppContext::InstantiateObjects()
{
    // A log that this run began already (at the app's start: RunMark::Begin) is kept. The
    // file logger reports its own failure to clear the file and goes on.
    Logger::ClearSavedLog();
    Logger::DebugT(Tag, "Last session log cleared.");
    Logger::DebugT(Tag, "Instantiating context...");

    m_appSettings = std::make_shared<Gleamnet::Settings::AppSettings>();
    m_googleAnalyticsTracker = std::make_shared<Gleamnet::Analytics::Google::GoogleAnalyticsTracker>();
    m_bigQueryTracker = std::make_shared<Gleamnet::Analytics::BigQuery::BigQueryTracker>();
    m_eventTracker = Parlora::Events::EventTracker::Instance();
    // Only the do-nothing tracker is replaced; a real tracker installed earlier is kept as it is.
    const bool installEventTracker = dynamic_cast<Parlora::Events::DummyEventTracker*>(m_eventTracker.get()) != nullptr;
    if (installEventTracker)
        m_eventTracker = std::make_shared<Parlora::Events::WinRTEventTracker>();
    m_pushNotificationManager = Parlora::Events::PushNotificationManager::Instance();
    // With a push relay configured the app's push manager replaces the do-nothing one; a
    // build without a relay keeps it and opens no channel.
    const bool installPushManager =
        dynamic_cast<Parlora::Events::DummyPushNotificationManager*>(m_pushNotificationManager.get()) != nullptr
        && !ServiceSettings::Get(Gleamnet::Notifications::PushNotificationChannel::RelayUrlKey).empty();
    if (installPushManager)
        m_pushNotificationManager = Parlora::Events::WinRTPushNotificationManager::Create();
    // The clip provider is always the process-wide instance; none is made here.
    m_videoClipProvider = VideoClipProvider::Instance();
    m_appData = std::make_shared<Gleamnet::Data::AppData>();
    m_appSession = std::make_shared<Gleamnet::Data::EventingAppSession>();
    m_userData = std::make_shared<Gleamnet::Data::UserData>();
    m_gridManager = std::make_shared<Gleamnet::Promo::Grid::GridManager>();
    m_gridHtmlManager = std::make_shared<Gleamnet::Promo::GridHtml::GridHtmlManager>();
    m_newsManager = std::make_shared<Gleamnet::Promo::News::NewsManager>();

    // The settings get their values before AppData takes them and runs Init.
    m_appSettings->SetApplicationId(AppConfiguration::ApplicationId());
    m_appSettings->SetDevelPlatform(Parlora::ParloraSettings::IsDevel());
    // The lambda calls the grid manager only when the age gate asks it, not during construction.
    XAML::AgeGateControl::SetGridAsksForAgeGate([] { return Gleamnets::Grid::GridManager::Instance().ShouldShowAgeGate(); });
    // The user counts as past the age gate only when the stored result equals Passed.
    m_userData->SetIsPassedAgeGate(XAML::AgeGateControl::CurrentAgeGateResult()
                                   == static_cast<std::int32_t>(XAML::AgeGateResult::Passed));
    m_appData->SetSettings(m_appSettings);
    m_appData->Init();

    // The replacements are installed last, so a throw anywhere above leaves the process-wide
    // tracker and push manager untouched.
    if (installEventTracker)
        Parlora::Events::EventTracker::SetInstance(m_eventTracker);
    if (installPushManager)
        Parlora::Events::PushNotificationManager::SetInstance(m_pushNotificationManager);
}

void AppContext::ApplyProperties()
{
    Logger::DebugT(Tag, "Applying properties");
    m_googleAnalyticsTracker->SetAppData(m_appData);
    m_googleAnalyticsTracker->SetUserData(m_userData);
    m_googleAnalyticsTracker->SetGridManager(m_gridManager);
    m_appSession->SetGaTracker(m_googleAnalyticsTracker);
    m_appSession->SetBqTracker(m_bigQueryTracker);
    m_appSession->SetGridManager(m_gridManager);
    m_eventTracker->SetAppSession(m_appSession);
    m_videoClipProvider->SetGridManager(m_gridManager);
    m_gridManager->SetAppData(m_appData);
    m_gridManager->SetUserData(m_userData);
    m_gridHtmlManager->SetAppData(m_appData);
    m_gridHtmlManager->SetGridManager(m_gridManager);
    m_newsManager->SetAppSession(m_appSession);
    m_newsManager->SetAppData(m_appData);
    m_newsManager->SetGridManager(m_gridManager);
    // The currency save-state upload names the app as the other back-end requests do.
    Parlora::VirtualCurrency::VcaSaveStateHelper::SetIdentitySource(
        [appData = std::weak_ptr<Gleamnet::Data::AppData>(m_appData)]() -> std::optional<Parlora::VirtualCurrency::VcaBackEndIdentity> {
            const auto data = appData.lock();
            if (!data)
                return std::nullopt;
            // Platform, application id and user agent are read at each call, so later changes in
            // AppData are picked up.
            return Parlora::VirtualCurrency::VcaBackEndIdentity {data->Platform(), data->ApplicationId(), data->UserAgent()};
        });
    Logger::DebugT(Tag, "Properties applied");
}

void AppContext::InitObjects()
{
    Logger::DebugT(Tag, "Initializing context");
    // The event tracker first: the session reports its first event while initialising.
    m_eventTracker->Init(*this);
    m_pushNotificationManager->Init(*this);
    m_newsManager->Init();
    m_videoClipProvider->Init(Parlora::ParloraApplicationSettings::DebugAds());
    m_gridHtmlManager->Init();
    m_gridManager->Init();
    m_appSession->Init();
    Logger::DebugT(Tag, "Context initialized");
}

void AppContext::OnAppStart()
{
    // Start, resume and network-available each ask the grid to check and reload its data; suspend
    // does not.
    m_gridManager->CheckAndReloadGridData();
    m_eventTracker->OnAppStart();
    m_pushNotificationManager->OnAppStart();
}

void AppContext::OnAppResume()
{
    Logger::InfoT(Tag, "Resuming app...");
    m_gridManager->CheckAndReloadGridData();
    m_eventTracker->OnAppResume();
    m_pushNotificationManager->OnAppResume();
    Logger::InfoT(Tag, "App resumed");
}

void AppContext::OnAppSuspend()
{
    Logger::InfoT(Tag, "Suspending app...");
    m_eventTracker->OnAppSuspend();
    m_pushNotificationManager->OnAppSuspend();
    Logger::InfoT(Tag, "App suspended");
}

void AppContext::OnNetworkAvailable()
{
    m_gridManager->CheckAndReloadGridData();
    m_pushNotificationManager->OnNetworkAvailable();
}

} // namespace Veltrix::Core
