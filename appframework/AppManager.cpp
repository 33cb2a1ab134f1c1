/*
 * Runs the app's start-up, pause and shut-down through one shared AppManager, the only instance
 * that Instance() hands out. Start-up goes in a fixed order: a Setup mode, BeforeAppInit (which
 * needs an AppContext), BeforeMainLoaded, then BeforeMainLoadedContinue, AfterEngineInitialized
 * and AfterMainLoaded, which throws unless the two middle steps ran. Grid, grid-page, news, push
 * and session signals from the context's services reach handlers that store what they carry under
 * m_mutex, and ShowPageAsync later shows it. Three reason switches (outside the game screen, no
 * playback, no touches) feed UpdateStateNow, which starts, pauses, resumes or stops the game.
 * Closing fires the closing event, ends transfers and waits for the thread pool;
 * FinishBackgroundWork does the final wait at process end.
 */
#include "appframework/AppManager.h"

#include "appframework/CurrencyAwardedPopupView.h"

#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "Parlora/Veltrix/UI/Themes/UIThemeCustomXamlResourceLoader.h"
#include "Parlora/Veltrix/XAML/AppUpdateDialog.h"
#include "Parlora/Veltrix/XAML/ChildLockControl.h"
#include "Parlora/Veltrix/XAML/DialogControl.h"
#include "Parlora/Veltrix/XAML/Info.h"
#include "Parlora/Veltrix/XAML/NewsControl.h"
#include "Parlora/Veltrix/XAML/PopupNotification.h"
#include "Parlora/Veltrix/XAML/SettingsMenu.h"
#include "ads/GameAdManagerBase.h"
#include "ads/VideoClipProvider.h"
#include "appframework/AppContext.h"
#include "appframework/IApplication.h"
#include "appframework/IGridDataConsumer.h"
#include "appframework/RunMark.h"
#include "economy/Addons/AddonInfoParser.h"
#include "economy/VirtualCurrency/VirtualCurrencyPurchaseHelper.h"
#include "engine/PCL/PlatformExt.h"
#include "network/Data/AppData.h"
#include "network/Data/EventingAppSession.h"
#include "network/Gleamnets/Grid/GridManager.h"
#include "network/Promo/Grid/GridManager.h"
#include "network/Promo/GridHtml/GridHtmlManager.h"
#include "network/Promo/PromoLink.h"
#include "network/Promo/News/NewsManager.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/Events/IPushNotificationManager.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Parlora/ParloraSettings.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/IDeviceManager.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/CurlSockets.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/clock/Clock.h"
#include "runtime/notifications/ToastSchedule.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"

#include <QNetworkInformation>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace Veltrix::Core {

using Parlora::Events::CommonEvents;
using WinUtils::Log::FailureLog;
using WinUtils::Log::Logger;

namespace {

// Thrown by BeforeAppInit when AppContext::Instance() gives no context.
constexpr const char* NoContextMessage = "AppContext must be initialized in Main.Init after AppConfiguration.";
// Thrown by AfterMainLoaded when the context is missing, its properties were never applied, it was
// never initialised, or it has no app version.
constexpr const char* ApiChangedMessage =
    "AppManager API has changed to support AppContext implementation. Make sure to call both "
    "AppManager.BeforeMainLoaded(IApplication app) and AppManager.BeforeMainLoadedContinue.";

// The six event ids that AfterEngineInitialized registers with the event bus and ResetInstance
// removes again; OnEvent handles every one of them.
constexpr std::array ListenedEvents = {CommonEvents::ApplicationLaunching,  CommonEvents::ApplicationInitialized,
                                       CommonEvents::ApplicationClosing,    CommonEvents::ApplicationActivated,
                                       CommonEvents::ApplicationDeactivated, CommonEvents::PopupClosing};

// The mutex guards only creating and swapping the shared manager, not the manager's own state.
struct ManagerHolder {
    std::mutex mutex;
    std::shared_ptr<AppManager> manager;
};

// A function-local static, built on first use, so the holder exists before any static code calls
// Instance().
ManagerHolder& TheManager()
{
    static ManagerHolder holder;
    return holder;
}

// A new property object on each call, all under one storage key; its default is none, so on a
// first run the stored version differs from any current version and counts as changed.
WinUtils::Storage::IsolatedStorageProperty<std::optional<std::string>> PreviousAppVersionProperty()
{
    return {"AppManager_PreviousAppVersion", std::nullopt};
}

// The grid's text under `key`; none when the key is missing or its value is not text.
std::optional<std::string> OptionalText(const nlohmann::json& grid, const char* key)
{
    const auto found = grid.find(key);
    if (found == grid.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

} // namespace

// Marks one page (grid or news) as on screen for the life of the guard.
struct AppManager::PageGuard {
    // Keeps the manager alive until the guard's destructor has cleared the flag, even after
    // ResetInstance has dropped it.
    std::shared_ptr<AppManager> manager;
    // True clears the news flag, false the grid-page flag.
    bool news;
    ~PageGuard() { manager->ClearPageVisible(news); }
};

// Creates the manager on first call; every caller then shares ownership of that one object.
std::shared_ptr<AppManager> AppManager::Instance()
{
    ManagerHolder& holder = TheManager();
    std::lock_guard lock(holder.mutex);
    if (!holder.manager)
        holder.manager = std::make_shared<AppManager>();
    return holder.manager;
}

// Swaps the manager out under the holder lock and removes its listeners outside that lock. The old
// object lives on while anyone else still holds it, and the next Instance() call builds a fresh
// one.
void AppManager::ResetInstance()
{
    std::shared_ptr<AppManager> previous;
    {
        ManagerHolder& holder = TheManager();
        std::lock_guard lock(holder.mutex);
        std::swap(previous, holder.manager);
    }
    // Listeners exist only if AfterEngineInitialized ran on that manager.
    if (previous && previous->m_listening) {
        for (const std::int32_t id : ListenedEvents)
            Parlora::Events::EventBus::Instance().RemoveListener(id, previous);
    }
}

AppManager::AppManager() = default;

// Ends the reachability connection that BeforeMainLoadedContinue made, so the network callback
// stops with this manager.
AppManager::~AppManager()
{
    QObject::disconnect(m_networkConnection);
}

// Returns a copy of the pointer, taken under the lock, so the caller keeps the app after the lock
// is released.
std::shared_ptr<IApplication> AppManager::App() const
{
    std::lock_guard lock(m_mutex);
    return m_app;
}

std::shared_ptr<AppContext> AppManager::Context() const
{
    std::lock_guard lock(m_mutex);
    return m_appContext;
}

// Start-up steps

void AppManager::SetupRelease() { Setup("Release"); }
void AppManager::SetupProd() { Setup("Prod"); }
void AppManager::SetupDevel() { Setup("Devel"); }

// The build mode is set before the platform extensions run.
void AppManager::Setup(const std::string& mode)
{
    Parlora::ParloraSettings::SetBuildMode(mode);
    ExtendPortableLibs();
}

void AppManager::ExtendPortableLibs() { PlatformPCL::PlatformExt::Extend(); }

// Both hosts are installed before the context check, so they stay installed even when the check
// throws.
void AppManager::BeforeAppInit()
{
    InstallGameScreenHost();
    Utils::PopupHost::Install(PopupHostCalls());
    auto context = AppContext::Instance();
    if (!context)
        throw Runtime::InvalidOperationException(NoContextMessage);
    {
        const auto self = Instance();
        std::lock_guard lock(self->m_mutex);
        self->m_appContext = std::move(context);
    }
    // Daily and push rewards wait until the context has set its services up.
    Parlora::VirtualCurrency::VirtualCurrencyPurchaseHelper::SetAppInitializedQuery([] {
        const auto current = AppContext::Instance();
        return current && current->Initialized();
    });
    // Gives the purchase helper the popup that announces awarded currency.
    Parlora::VirtualCurrency::VirtualCurrencyPurchaseHelper::SetCurrencyAwardedPopup(std::make_shared<CurrencyAwardedPopupView>());
    Parlora::ParloraApplicationSettings::ApplyLanguage();
    UI::Themes::UIThemeCustomXamlResourceLoader::Init();
    // Turns off the settings menu's recorded-videos entry.
    XAML::SettingsMenu::SetActive(Parlora::SettingsProperty::UserRecordedVideos, false);
    // The links are read from the grid manager each time the Info view asks, so they follow the
    // latest parsed grid.
    XAML::Info::SetGridLinksSource([] {
        const auto& grid = Gleamnets::Grid::GridManager::Instance();
        return XAML::Info::GridLinks{grid.InfoShopUrl(), grid.InfoWebsiteUrl()};
    });
    // Toasts scheduled by an earlier run that fell due meanwhile are shown now, later ones
    // when they fall due while the app runs.
    Runtime::ToastSchedule::Current()->StartWatching();
}

// Each callback is a static member that reaches the shared manager through Instance(), so it needs
// no object at install time.
void AppManager::InstallGameScreenHost()
{
    UI::GameScreenHost::Install({&AppManager::LeaveGameScreen, &AppManager::EnterGameScreen, &AppManager::InfoMenuClosed,
                                 &AppManager::StopTouchProcessing, &AppManager::StartTouchProcessing,
                                 &AppManager::RecorderSharingListClosed});
}

// Dialogs and notifications go straight to the XAML controls, while a popup's playback hooks feed
// the no-playback switch so the game pauses while the popup is up.
Veltrix::Utils::PopupHost::Calls AppManager::PopupHostCalls()
{
    Utils::PopupHost::Calls calls;
    calls.showDialog = [](Utils::PopupHost::DialogRequest request) {
        return XAML::DialogControl::ShowAsync(std::move(request.title), std::move(request.message), std::move(request.buttons),
                                              request.showCloseButton, request.buttonsTopAlignment);
    };
    calls.showNotification = [](std::string text, std::int32_t durationMs) {
        return XAML::PopupNotification::Show(std::move(text), durationMs);
    };
    calls.showNotificationUntilClosed = [](std::string text, std::int32_t durationMs) {
        return XAML::PopupNotification::ShowUntilClosed(std::move(text), durationMs);
    };
    calls.preventGamePlayback = &AppManager::PreventGamePlayback;
    calls.allowGamePlayback = &AppManager::AllowGamePlayback;
    return calls;
}

// The arguments are stored first. When the context is not ready yet, they wait for the retry that
// BeforeMainLoadedContinue makes.
void AppManager::ParseLaunchArguments(const std::string& arguments)
{
    {
        const auto self = Instance();
        std::lock_guard lock(self->m_mutex);
        self->m_launchArgs = arguments;
    }
    ParseLaunchArguments();
}

// Takes the arguments out with a swap, so each set is parsed at most once. They are used up even
// when there is no push manager, and the parse runs outside the lock.
void AppManager::ParseLaunchArguments()
{
    const auto self = Instance();
    std::optional<std::string> arguments;
    std::shared_ptr<Parlora::Events::IPushNotificationManager> push;
    {
        std::lock_guard lock(self->m_mutex);
        if (!self->m_launchArgs || !self->m_appContext || !self->m_appContext->Initialized())
            return;
        push = self->m_appContext->PushNotificationManager();
        std::swap(arguments, self->m_launchArgs);
    }
    if (push)
        push->ParseLaunchArguments(*arguments);
}

// Initialises the device manager, hooks the closing signal once, and compares the stored app
// version with the current one.
QCoro::Task<> AppManager::AfterAppInit()
{
    const auto self = Instance();
    WinUtils::DeviceManager::Current()->Initialize();
    // Not under the lock: a hook made once the close has begun runs as it is made, and the
    // closing takes the lock.
    if (!self->m_closingHook.connected())
        self->m_closingHook = Navigation::NavigationManager::ApplicationClosing.Connect([] { ApplicationClosing(); });

    const auto context = self->Context();
    // With no app data the current version is the empty string, which still counts as a change
    // when something is stored.
    const std::string current = context && context->AppData() ? context->AppData()->ApplicationVersion() : std::string();
    // For example, stored none against current "2.1" gives changed; "2.1" against "2.1" skips both
    // the cleaning and the save.
    const bool changed = PreviousAppVersion() != current;
    // The cleaning runs on the pool. A failure is only logged, and the version is saved anyway, so
    // the cleaning is not tried again on the next start.
    if (AppConfiguration::HasBundledAddons() && changed) {
        Logger::InfoT(TAG, "The app has been updated. Cleaning .zip.json data for prebundled addons.");
        try {
            auto clear = [] { Parlora::Addons::AddonInfoParser::ClearBundledAddonInfoData(); };
            co_await Runtime::RunOnPool(std::move(clear));
        } catch (const std::exception& e) {
            Logger::ErrorT(TAG, e, "Exception when clearing .zip.json data.");
        }
    }
    if (changed)
        SetPreviousAppVersion(current);
}

// Stores the app, then applies the context properties and subscribes to its services only once.
// The PropertiesApplied flag, checked under the context lock, turns later calls into no-ops apart
// from replacing the app.
void AppManager::BeforeMainLoaded(std::shared_ptr<IApplication> app)
{
    const auto self = Instance();
    {
        std::lock_guard lock(self->m_mutex);
        self->m_app = std::move(app);
    }
    const auto context = self->Context();
    if (!context)
        return;
    std::lock_guard contextLock(context->Lock());
    if (context->PropertiesApplied())
        return;
    context->ApplyProperties();
    context->SetPropertiesApplied(true);
    self->SubscribeServices(*context);
}

// Each handler holds only a weak pointer, so the services' signals do not keep the manager alive,
// and they do nothing once it is gone. The call helper wraps a member function that way; services
// that are absent are skipped.
void AppManager::SubscribeServices(AppContext& context)
{
    const std::weak_ptr<AppManager> weak = weak_from_this();
    auto call = [weak](auto member) {
        return [weak, member](auto&&... args) {
            if (const auto self = weak.lock())
                ((*self).*member)(std::forward<decltype(args)>(args)...);
        };
    };
    std::vector<boost::signals2::scoped_connection> connections;
    if (const auto& session = context.AppSession())
        connections.emplace_back(session->OnNewSession.connect([weak](auto, auto, auto) {
            if (const auto self = weak.lock())
                self->OnNewSession();
        }));
    if (const auto& grid = context.GridManager()) {
        // A loaded grid (cached or packaged) reaches OnGridData with fresh false; a downloaded one
        // below arrives with true.
        connections.emplace_back(grid->OnGridDataLoad.connect([weak](const nlohmann::json& data, auto) {
            if (const auto self = weak.lock())
                self->OnGridData(data, false);
        }));
        connections.emplace_back(grid->OnFreshGridDataDownload.connect([weak](const nlohmann::json& data, auto) {
            if (const auto self = weak.lock())
                self->OnGridData(data, true);
        }));
    }
    if (const auto& gridHtml = context.GridHtmlManager())
        connections.emplace_back(gridHtml->OnGridHtmlReady.connect(call(&AppManager::OnGridHtmlReady)));
    if (const auto& news = context.NewsManager())
        connections.emplace_back(news->OnNewsReady.connect(call(&AppManager::OnNewsReady)));
    if (const auto& push = context.PushNotificationManager())
        connections.emplace_back(push->SubscriptionChanged.connect(call(&AppManager::OnPushSubscriptionChanged)));

    // The connections are moved in under the lock. As scoped connections, they disconnect when
    // m_connections is destroyed with the manager.
    std::lock_guard lock(m_mutex);
    for (auto& connection : connections)
        m_connections.push_back(std::move(connection));
}

// Initialises the context's objects only once, under the context lock, then retries parsing any
// launch arguments that were waiting for an initialised context.
void AppManager::BeforeMainLoadedContinue()
{
    const auto self = Instance();
    if (const auto context = self->Context()) {
        std::lock_guard contextLock(context->Lock());
        if (!context->Initialized()) {
            context->InitObjects();
            context->SetInitialized(true);
            // When no default backend loads, no reachability callback is made, and
            // OnNetworkAvailable is never started from here.
            if (QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance()) {
                self->m_networkConnection = QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged,
                                                             [] { OnNetworkStatusChanged(); });
            }
        }
    }
    ParseLaunchArguments();
}

// The flag is set under the lock, so a second call cannot register the listeners twice.
void AppManager::AfterEngineInitialized()
{
    const auto self = Instance();
    {
        std::lock_guard lock(self->m_mutex);
        if (self->m_listening)
            return;
        self->m_listening = true;
    }
    for (const std::int32_t id : ListenedEvents)
        Parlora::Events::EventBus::Instance().AddListener(id, self);
}

// Checks that both BeforeMainLoaded steps ran, pushes the current grid button to the app, and
// starts the app-start hook only once.
void AppManager::AfterMainLoaded()
{
    const auto self = Instance();
    const auto context = self->Context();
    // The app version is read by BeforeMainLoaded's set-up of the context; without both
    // set-up steps the services were never wired or initialised.
    if (!context || !context->PropertiesApplied() || !context->Initialized() || !context->AppData()
        || context->AppData()->ApplicationVersion().empty())
        throw Runtime::InvalidOperationException(ApiChangedMessage);

    // A grid button that arrived before the app was set is given to the app here.
    if (const auto app = self->App()) {
        std::optional<std::string> button;
        {
            std::lock_guard lock(self->m_mutex);
            button = self->m_gridButtonUri;
        }
        UpdateGridButtonState(button);
    }
    bool start = false;
    {
        std::lock_guard lock(self->m_mutex);
        start = !std::exchange(self->m_appStarted, true);
    }
    if (!start)
        return;
    self->StartContextHook(&AppContext::OnAppStart, "OnAppStart");
    // A grid request that hangs leaves a new player without food until it times out: the
    // package's grid stands in when no grid has come a while after the page shows.
    if (const auto& grid = context->GridManager())
        grid->StandInUnlessGridWithin(FirstGridWait);
}

// Posts the hook to the pool. The lambda holds the context, which therefore outlives a manager
// reset until the hook ends; name appears only in the failure log.
void AppManager::StartContextHook(void (AppContext::*hook)(), const char* name)
{
    const auto context = Context();
    if (!context)
        return;
    // A pool thread; a failing hook is logged, the app goes on.
    Runtime::ThreadPool::Post([context, hook, name] {
        try {
            ((*context).*hook)();
        } catch (const std::exception& e) {
            Logger::ErrorT(TAG, e, "App context {0} failed", name);
        }
    });
}

// Reason switches

void AppManager::LeaveGameScreen(const std::string& reason)
{
    // Records the reason on the switch, then lets UpdateState decide whether the game stops.
    Instance()->m_outsideGameSceneSwitch.Set(reason);
    UpdateState();
}

// After the state is updated, the app recomputes its size, since the screen may have changed while
// the game was out of view.
void AppManager::EnterGameScreen(const std::string& reason)
{
    const auto self = Instance();
    self->m_outsideGameSceneSwitch.Reset(reason);
    UpdateState();
    if (const auto app = self->App())
        app->RefreshSize();
}

void AppManager::PreventGamePlayback(const std::string& reason)
{
    Instance()->m_preventGamePlaybackSwitch.Set(reason);
    UpdateState();
}

void AppManager::AllowGamePlayback(const std::string& reason)
{
    Instance()->m_preventGamePlaybackSwitch.Reset(reason);
    UpdateState();
}

void AppManager::StopTouchProcessing(const std::string& reason)
{
    Instance()->m_preventGameTouchesSwitch.Set(reason);
    UpdateState();
}

void AppManager::StartTouchProcessing(const std::string& reason)
{
    Instance()->m_preventGameTouchesSwitch.Reset(reason);
    UpdateState();
}

// True while the outside-game-screen switch is not set.
bool AppManager::InGameState() { return !Instance()->m_outsideGameSceneSwitch.IsSet(); }

void AppManager::UpdateState() { Instance()->UpdateStateNow(); }

// For example, PreventGamePlayback("popup") while running pauses the game and leaves entered true;
// AllowGamePlayback("popup") then finds it not running and resumes it. LeaveGameScreen instead
// stops it and clears entered, so the return calls Start.
void AppManager::UpdateStateNow()
{
    const auto app = App();
    if (!app)
        return;
    // The switches are read under the running lock: two threads changing reasons at once
    // then act in turn, and the one that acts last sees the latest reasons (read before
    // the lock, a stale reading could pause the game after a later allow had resumed it).
    std::lock_guard lock(m_runningLock);
    const bool leave = m_outsideGameSceneSwitch.IsSet();
    const bool prevent = m_preventGamePlaybackSwitch.IsSet();
    const bool noTouch = m_preventGameTouchesSwitch.IsSet();
    // Either switch keeps the game from running; only leave ends the scene.
    if (leave || prevent) {
        if (m_gameSceneRunning) {
            m_gameSceneRunning = false;
            StopRecordingNow();
            if (leave) {
                m_gameSceneEntered = false;
                app->Stop();
            } else {
                app->Pause();
            }
        } else if (leave && m_gameSceneEntered) {
            // Paused: stop it, so that the return starts it again rather than resuming.
            m_gameSceneEntered = false;
            app->Stop();
        }
        return;
    }
    // Already running and nothing blocks it: only the touch switch can change.
    if (m_gameSceneRunning) {
        ApplyTouchSwitch(*app, noTouch);
        return;
    }
    m_gameSceneRunning = true;
    // Recording is stopped on every change between running and not running, in both directions.
    StopRecordingNow();
    if (m_gameSceneEntered) {
        app->Resume();
    } else {
        m_gameSceneEntered = true;
        app->Start();
    }
    // Start and Resume turn touches on: a touch reason set meanwhile applies again.
    if (noTouch)
        app->StopTouchProcessing();
}

// Applies the touch switch both ways, so a cleared touch reason turns touches back on.
void AppManager::ApplyTouchSwitch(IApplication& app, bool noTouch)
{
    if (noTouch)
        app.StopTouchProcessing();
    else
        app.StartTouchProcessing();
}

// Events

void AppManager::OnEvent(std::int32_t eventId, const Parlora::Events::EventData&)
{
    // Activation and initialisation start the resume hook on the pool and drop the event's
    // playback reason. Deactivation and closing set that reason on this object and run the suspend
    // hook at once, on the calling thread.
    switch (eventId) {
    case CommonEvents::ApplicationActivated:
    case CommonEvents::ApplicationInitialized:
        StartContextHook(&AppContext::OnAppResume, "OnAppResume");
        AllowGamePlayback(OnEventReason);
        break;
    case CommonEvents::ApplicationDeactivated:
    case CommonEvents::ApplicationClosing:
        // The game is paused before the context suspends.
        m_preventGamePlaybackSwitch.Set(OnEventReason);
        UpdateStateNow();
        if (const auto context = Context())
            context->OnAppSuspend();
        break;
    case CommonEvents::PopupClosing:
        if (const auto app = App())
            app->OnPopupClosing();
        break;
    default:
        break;
    }
}

// The flag turns a call made while a close is running into a no-op. It is cleared at the end, so a
// later close runs in full.
void AppManager::ApplicationClosing()
{
    const auto self = Instance();
    if (std::exchange(self->m_closing, true))
        return;
    // The fired event reaches OnEvent, which pauses the game and runs the suspend hooks before the
    // transfers are ended.
    Parlora::Events::EventBus::Instance().FireEvent(CommonEvents::ApplicationClosing);
    // No transfer holds the quit up: one waiting on a stalled server ends now, and the
    // suspend hooks' uploads fail at once (what they send stays queued for the next start).
    WinUtils::Web::CurlSockets::EndAll();
    // Uploads and storage steps started by the suspend hooks write to the log; the logger
    // must outlive them. Work that outlasts the wait keeps it to the program's end, which
    // waits again and warns of what is left then.
    if (DrainBackgroundWork())
        Logger::Cleanup();
    else
        Logger::InfoT(TAG, "The closing's wait ended with work still running: {0}", Runtime::Join(Runtime::ThreadPool::Work(), "; "));
    self->m_closing = false;
}

// Waits for the pool to go idle. On the UI thread it runs the UI actions that pool jobs
// post and wait for meanwhile (an encoding draws its frames there): the event loop that
// would run them is waiting here.
bool AppManager::DrainBackgroundWork(std::chrono::milliseconds timeout)
{
    // Off the UI thread there is nothing to pump, so a plain wait is enough.
    if (!Runtime::IsUiThread())
        return Runtime::ThreadPool::WaitForIdle(timeout);
    // The 10 ms step bounds how long a pool job waits for its UI action. For example, a 2 s
    // timeout gives about 200 rounds of waiting, then running UI actions.
    constexpr std::chrono::milliseconds step{10};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!Runtime::ThreadPool::WaitForIdle(step)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Runtime::RunPendingUiActions();
    }
    return true;
}

// When work is still running at the end, the process exits through std::_Exit with the given code.
// That skips destructors and atexit handlers, so the run mark, logger cleanup and stream flush are
// done by hand first.
void AppManager::FinishBackgroundWork(int code, std::chrono::milliseconds timeout)
{
    // Each round ends what waits on a timer (a delay ends cancelled) before and after it
    // lets the pool finish, then runs what those resume on the UI thread, which may wait or
    // start work anew: a popup that a finished playback closes fades out on a delay. The
    // rounds end with one that runs nothing; there are a bounded number, as work that keeps
    // starting work is stuck too, and the work the last one started gets what is left of
    // the time, which all the rounds share.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Each drain gets only what is left of the shared deadline, and never less than zero.
    const auto drain = [deadline] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return DrainBackgroundWork(std::max(left, std::chrono::milliseconds::zero()));
    };
    const auto dropTimers = [] { Runtime::Clock::Current()->DropTimers(); };
    constexpr int MaxRounds = 8;
    bool idle = true;
    // The loop stops early when a drain times out, since idle turns false.
    for (int round = 0; round < MaxRounds && idle; ++round) {
        dropTimers();
        idle = drain();
        dropTimers();
        // A round that ran no UI action has nothing that could start new work, so the pool is
        // done.
        if (idle && !Runtime::RunPendingUiActions())
            return;
    }
    // All eight rounds ran UI actions: one last drain gets what time is left.
    if (idle && drain())
        return;
    const std::vector<std::string> work = Runtime::ThreadPool::Work();
    if (work.empty())   // it ended meanwhile
        return;
    Logger::WarnT(TAG, "Background work still running as the app ends, left to end with the process: {0}", Runtime::Join(work, "; "));
    RunMark::End();
    Logger::Cleanup();
    std::fflush(nullptr);
    std::_Exit(code);
}

// Only a change to a connected state starts the hook; losing the connection does nothing.
void AppManager::OnNetworkStatusChanged()
{
    if (Utils::CommonUtils::IsInternetConnectionAvailable())
        Instance()->StartContextHook(&AppContext::OnNetworkAvailable, "OnNetworkAvailable");
}

// Grid, news, push and session

void AppManager::OnGridData(const nlohmann::json& grid, bool fresh)
{
    {
        // Replaced by each grid. A missing or non-text updateUrl clears it to none, so no update
        // dialog is offered.
        std::lock_guard lock(m_mutex);
        m_appUpdateUrl = OptionalText(grid, "updateUrl");
    }
    // Sets up the app's own keys, the currency packs and the store inventory.
    using Gleamnet::Promo::Grid::GridOrigin;
    // For example, a grid loaded from cache on a device whose grid manager reports the packaged
    // grid gives Packaged; any downloaded grid gives Downloaded.
    const GridOrigin origin = fresh ? GridOrigin::Downloaded : IsPackagedGrid() ? GridOrigin::Packaged : GridOrigin::Cached;
    Gleamnets::Grid::GridManager::Instance().ParseJson(grid, origin);
    VideoClipProvider::Instance()->StartLoadingVideoClip();
    // Only an app that implements IGridDataConsumer is given the grid.
    const auto consumer = std::dynamic_pointer_cast<IGridDataConsumer>(App());
    if (consumer)
        consumer->OnGridDataAvailable(grid);
    // Fires for every grid; m_onNewGridDataDownloaded fires only for downloaded ones.
    m_onGridDataReady();
    if (!fresh) {
        // An install with no grid server never downloads one: for the game, the package's
        // grid it starts from stands for that first download (its first-install pack is
        // granted once).
        if (consumer && IsPackagedGrid())
            consumer->OnNewGridDownloaded(grid);
        return;
    }
    if (consumer)
        consumer->OnNewGridDownloaded(grid);
    m_onNewGridDataDownloaded();
    // The push manager is told only of downloaded grids, after the app and the listeners.
    if (const auto context = Context(); context && context->PushNotificationManager())
        context->PushNotificationManager()->OnFreshGridDownloaded();
}

bool AppManager::IsPackagedGrid() const
{
    const auto context = Context();
    return context && context->GridManager() && context->GridManager()->IsPackagedGrid();
}

// The page is always stored, but the app is told only when the button image changed: none to an
// image triggers it, the same image again does not.
void AppManager::OnGridHtmlReady(const std::string& page, const std::optional<std::string>& buttonImage)
{
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        m_gridHtmlUri = page;
        changed = m_gridButtonUri != buttonImage;
        m_gridButtonUri = buttonImage;
    }
    if (changed)
        UpdateGridButtonState(buttonImage);
}

// A news item that arrives while news is shown is dropped, so the open page is not replaced. An
// item with no content leaves the old one in place.
void AppManager::OnNewsReady(const nlohmann::json& news, const std::optional<std::string>& content)
{
    std::lock_guard lock(m_mutex);
    if (m_isNewsVisible || !content)
        return;
    m_currentNewsData = news;
    m_currentNewsContent = content;
}

// The ad manager is told before the app.
void AppManager::OnNewSession()
{
    // A new session allows interstitials again.
    if (const auto ads = Ads::GameAdManagerBase::Instance())
        ads->OnNewSession();
    if (const auto app = App())
        app->OnNewSession();
}

void AppManager::OnPushSubscriptionChanged(bool subscribed)
{
    if (const auto app = App())
        app->OnPushNotificationSubscriptionChanged(subscribed);
}

// Runs on the main thread with copies of the app and the uri; the button is on exactly when a uri
// is present.
void AppManager::UpdateGridButtonState(const std::optional<std::string>& uri)
{
    const auto app = Instance()->App();
    if (!app)
        return;
    Utils::CommonUtils::RunOnMainThreadAsync([app, uri] {
        app->UpdateGridButtonUri(uri);
        app->UpdateGridButtonState(uri.has_value());
    });
}

// Needs stored news content and a connection; the connection is checked outside the lock.
bool AppManager::IsNewsReady()
{
    const auto self = Instance();
    {
        std::lock_guard lock(self->m_mutex);
        if (!self->m_currentNewsContent)
            return false;
    }
    return Utils::CommonUtils::IsInternetConnectionAvailable();
}

// Both the button image and the page must have arrived.
bool AppManager::IsGridHtmlReady()
{
    const auto self = Instance();
    std::lock_guard lock(self->m_mutex);
    return self->m_gridButtonUri && self->m_gridHtmlUri;
}

// Pages

void AppManager::ShowGridHtml()
{
    // Starts the page from the main thread without waiting for it.
    Utils::CommonUtils::RunOnMainThreadAsync([] { Runtime::Forget(Runtime::FailOnException(ShowGridHtmlAsync())); });
}

// Copies the page under the lock. Without a grid-page manager the page is empty, and ShowPageAsync
// then stops after its connection check.
QCoro::Task<> AppManager::ShowGridHtmlAsync()
{
    const auto self = Instance();
    std::optional<std::string> page;
    {
        std::lock_guard lock(self->m_mutex);
        page = self->m_gridHtmlUri;
    }
    const auto context = self->Context();
    const bool hasManager = context && context->GridHtmlManager();
    // The task takes the page by value: it owns its copy while it runs.
    std::string shown = hasManager ? page.value_or(std::string()) : std::string();
    auto showing = self->ShowPageAsync(std::move(shown), GridHtmlReason, false);
    co_await showing;
}

QCoro::Task<> AppManager::ShowNewsAsync()
{
    const auto self = Instance();
    std::optional<std::string> page;
    {
        std::lock_guard lock(self->m_mutex);
        page = self->m_currentNewsContent;
    }
    const auto context = self->Context();
    const bool hasManager = context && context->NewsManager();
    // An empty page when there is no news manager, so ShowPageAsync never reaches the news manager
    // calls.
    std::string shown = hasManager ? page.value_or(std::string()) : std::string();
    auto showing = self->ShowPageAsync(std::move(shown), NewsReason, true);
    co_await showing;
}

// Allows one page of each kind at a time; a second show while one is up gets false and returns at
// once.
bool AppManager::TryMarkPageVisible(bool news)
{
    std::lock_guard lock(m_mutex);
    bool& visible = news ? m_isNewsVisible : m_isGridHtmlVisible;
    if (visible)
        return false;
    visible = true;
    return true;
}

void AppManager::ClearPageVisible(bool news)
{
    std::lock_guard lock(m_mutex);
    (news ? m_isNewsVisible : m_isGridHtmlVisible) = false;
}

// `page` empty: no page or no manager to show it with. UI thread.
QCoro::Task<> AppManager::ShowPageAsync(std::string page, const char* reason, bool news)
{
    // From here on, the guard clears the flag on every exit, including each co_return.
    if (!TryMarkPageVisible(news))
        co_return;
    const PageGuard guard{shared_from_this(), news};

    // Offline, the game is held paused while the no-internet dialog is up, even when there is no
    // page to show.
    if (!Utils::CommonUtils::IsInternetConnectionAvailable()) {
        PreventGamePlayback(GridNoInternetReason);
        co_await Utils::CommonUtils::ShowNoInternetDialogAsync();
        AllowGamePlayback(GridNoInternetReason);
        co_return;
    }
    const auto context = Context();
    if (!context || page.empty())
        co_return;

    // The page's reason takes the game off screen; EnterGameScreen with the same reason gives it
    // back at the end.
    LeaveGameScreen(reason);
    if (news)
        context->NewsManager()->OnNewsOpen();
    XAML::NewsControl control(page);
    co_await control.ShowAsPopupAsync();
    if (news) {
        context->NewsManager()->OnNewsClose();
        // Shown once: the next news item replaces it.
        std::lock_guard lock(m_mutex);
        // The content is cleared only while it is still the page that was just shown.
        if (m_currentNewsContent == page)
            m_currentNewsContent.reset();
    }
    if (const auto link = control.ClickedUri()) {
        bool open = true;
        if (Parlora::ParloraApplicationSettings::IsChildMode()) {
            // A lock that cannot be shown refuses, and the game screen is still given back.
            XAML::ChildLockResult result = XAML::ChildLockResult::Unknown;
            try {
                result = co_await XAML::ChildLockControl::AskAsync();
            } catch (const std::exception& e) {
                FailureLog::Write(Logger::LogLevel::ERROR, TAG, e, "The child lock failed; the link is not opened.");
            }
            // A failed lock leaves the result Unknown, which is not Success, so the link stays
            // closed.
            open = result == XAML::ChildLockResult::Success;
        }
        if (open)
            LaunchUri(*link);
        else
            Logger::InfoT(TAG, "Link not opened: the child lock was not passed");
    }
    EnterGameScreen(reason);
}

void AppManager::LaunchUri(const std::string& uri) { Gleamnet::Promo::PromoLink::OpenOutside(TAG, uri); }

// App-update dialog

std::optional<std::string> AppManager::AppUpdateLink(bool& privacyTerms) const
{
    // The privacy policy comes first: for example, a grid policy version of 3 against a last
    // accepted 2, with a policy URI, returns that URI with privacyTerms true. Otherwise an update
    // URL of none gives none, an empty one gives DefaultAppUpdateUrl, and any other is returned as
    // is. The caller holds m_mutex.
    const auto& keys = Gleamnets::Grid::GridManager::Instance();
    const std::int32_t policyVersion = keys.PrivacyPolicyVersion();
    if (policyVersion > Parlora::ParloraApplicationSettings::PrivacyPolicyLastVersion()) {
        if (const auto policy = keys.PrivacyPolicyUri()) {
            privacyTerms = true;
            return policy;
        }
    }
    privacyTerms = false;
    if (!m_appUpdateUrl)
        return std::nullopt;
    return m_appUpdateUrl->empty() ? std::string(DefaultAppUpdateUrl) : *m_appUpdateUrl;
}

// Shown at most once per manager, since m_shownAppUpdateDialog is never cleared. Offline or child
// mode returns before the flag is set, so a later call can still show it.
void AppManager::ShowAppUpdateDialog()
{
    const auto self = Instance();
    if (!Utils::CommonUtils::IsInternetConnectionAvailable() || Parlora::ParloraApplicationSettings::IsChildMode())
        return;
    std::shared_ptr<XAML::AppUpdateDialog> dialog;
    bool privacyTerms = false;
    {
        std::lock_guard lock(self->m_mutex);
        if (self->m_appUpdateDialog || self->m_shownAppUpdateDialog)
            return;
        const auto link = self->AppUpdateLink(privacyTerms);
        if (!link)
            return;
        try {
            if (privacyTerms) {
                // A grid with no policy message, or an empty one, falls back to the localised
                // default text.
                auto message = Gleamnets::Grid::GridManager::Instance().PrivacyPolicyMessage().value_or(std::string());
                if (message.empty())
                    message = Parlora::Localization::LocalizationManager::PrivacyPolicyUpdated();
                dialog = std::make_shared<XAML::AppUpdateDialog>(*link, std::move(message));
            } else {
                dialog = std::make_shared<XAML::AppUpdateDialog>(*link);
            }
        } catch (const std::exception& e) {
            Logger::ErrorT(TAG, e, "The app-update dialog could not be built.");
            return;
        }
        // Both are set under the lock before the dialog is presented, so a concurrent call sees
        // them and returns.
        self->m_appUpdateDialog = dialog;
        self->m_shownAppUpdateDialog = true;
    }
    // The dialog leaves the manager once it has closed, whoever closed it.
    dialog->Finished.connect([weakManager = std::weak_ptr<AppManager>(self),
                              weak = std::weak_ptr<XAML::AppUpdateDialog>(dialog)] {
        const auto manager = weakManager.lock();
        if (!manager)
            return;
        std::lock_guard lock(manager->m_mutex);
        // Clears the member only if it still holds this dialog, so a closing dialog never removes
        // a newer one.
        if (manager->m_appUpdateDialog == weak.lock())
            manager->m_appUpdateDialog.reset();
    });
    // Shown outside the lock (the view may close it at once).
    XAML::AppUpdateDialog::Present(dialog);
    // Records the grid's policy version as accepted once the dialog is presented, so the same
    // version is not offered again.
    if (privacyTerms)
        Parlora::ParloraApplicationSettings::SetPrivacyPolicyLastVersion(Gleamnets::Grid::GridManager::Instance().PrivacyPolicyVersion());
}

// Takes the dialog out under the lock and closes it outside. Its Finished handler then finds the
// member empty and does nothing.
void AppManager::HideAppUpdateDialog()
{
    const auto self = Instance();
    std::shared_ptr<XAML::AppUpdateDialog> dialog;
    {
        std::lock_guard lock(self->m_mutex);
        dialog = std::move(self->m_appUpdateDialog);
    }
    if (dialog)
        dialog->Close();   // the popup then takes it off the page
}

// Other operations

void AppManager::StopRecording() { Instance()->StopRecordingNow(); }

// The stopper is copied under the lock and called outside it, so a stopper that calls back into
// the manager does not deadlock on the non-recursive m_mutex.
void AppManager::StopRecordingNow()
{
    std::function<void()> stopper;
    {
        std::lock_guard lock(m_mutex);
        stopper = m_recordingStopper;
    }
    if (stopper)
        stopper();
}

void AppManager::SetRecordingStopper(std::function<void()> stopper)
{
    const auto self = Instance();
    std::lock_guard lock(self->m_mutex);
    self->m_recordingStopper = std::move(stopper);
}

void AppManager::InfoMenuClosed() { Instance()->m_onInfoMenuClose(); }
void AppManager::RecorderSharingListClosed() { Instance()->m_onRecorderSharingListClose(); }
// An atomic flag, read and written without m_mutex.
bool AppManager::IsVideoGalleryReady() { return Instance()->m_isVideoGalleryReady.load(); }
void AppManager::SetIsVideoGalleryReady(bool value) { Instance()->m_isVideoGalleryReady.store(value); }

// Reads storage on each call, so a value saved by SetPreviousAppVersion is seen at once.
std::optional<std::string> AppManager::PreviousAppVersion() { return PreviousAppVersionProperty().Value(); }
void AppManager::SetPreviousAppVersion(const std::optional<std::string>& value) { PreviousAppVersionProperty().SetValue(value); }

// Each accessor returns the current instance's notification. Handlers added before a ResetInstance
// stay with the old manager.
AppManager::Notification& AppManager::OnNewGridDataDownloaded() { return Instance()->m_onNewGridDataDownloaded; }
AppManager::Notification& AppManager::OnGridDataReady() { return Instance()->m_onGridDataReady; }
AppManager::Notification& AppManager::OnVideoGalleryReady() { return Instance()->m_onVideoGalleryReady; }
AppManager::Notification& AppManager::OnInfoMenuClose() { return Instance()->m_onInfoMenuClose; }
AppManager::Notification& AppManager::OnRecorderSharingListClose() { return Instance()->m_onRecorderSharingListClose; }
AppManager::Notification& AppManager::OnScreenTransition() { return Instance()->m_onScreenTransition; }

} // namespace Veltrix::Core
