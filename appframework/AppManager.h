#pragma once

#include "appframework/MultiSwitch.h"
#include "platform/Parlora/Events/IEventListener.h"
#include "platform/Utils/PopupHost.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::XAML {
class AppUpdateDialog;
}

namespace Veltrix::Core {

class AppContext;
class IApplication;

// The app's way into the framework: the start-up steps around the app's own, the three
// reason switches that decide whether the game object runs, is paused, is stopped or
// ignores touches, the lifecycle events of the event bus, and the grid, news, push and
// session wiring to the game object. Also shows the grid's promotion page, the news page
// and the app-update dialog.
//
// Every caller turns its own reason on and off (LeaveGameScreen/EnterGameScreen,
// PreventGamePlayback/AllowGamePlayback, StopTouchProcessing/StartTouchProcessing);
// UpdateState then starts, stops, pauses or resumes the game object. Reasons may change on
// any thread; the running and entered flags change only under the manager's lock, so two
// threads never both start or both stop the game.
//
// The state is process-wide; Instance is the one listener on the event bus. ResetInstance
// replaces it with a fresh one (tests, between runs of the start-up road).
class AppManager final : public Parlora::Events::IEventListener, public std::enable_shared_from_this<AppManager> {
public:
    static constexpr std::string_view TAG = "AppManager";
    static constexpr const char* OnEventReason = "AppManagerOnEvent";
    static constexpr const char* GridHtmlReason = "GridHtml";
    static constexpr const char* GridNoInternetReason = "GridNoInternet";
    static constexpr const char* NewsReason = "News";
    // Where the app-update dialog sends the user when the grid names no update address.
    static constexpr const char* DefaultAppUpdateUrl = "https://mimblet.example/update";
    // How long closing, and the program's end after it, wait for background work.
    static constexpr std::chrono::milliseconds ClosingDrainTimeout{5000};
    // How long the app's first main page waits for a server's grid when it has none (a new
    // player) before the package's grid stands in.
    static constexpr std::chrono::seconds FirstGridWait{10};

    using Notification = boost::signals2::signal<void()>;

    static std::shared_ptr<AppManager> Instance();
    static void ResetInstance();

    AppManager();
    ~AppManager() override;
    AppManager(const AppManager&) = delete;
    AppManager& operator=(const AppManager&) = delete;

    // Start-up steps, called by the app in this order on the UI thread.
    static void SetupRelease();
    static void SetupProd();
    static void SetupDevel();
    static void Setup(const std::string& mode);
    static void ExtendPortableLibs();
    // InvalidOperationException when no app context was installed yet (the framework's
    // screens can reach the manager all the same).
    static void BeforeAppInit();
    // Lets the framework's screens leave and enter the game screen and report the info
    // menu closed through the manager. UI thread.
    static void InstallGameScreenHost();
    // What BeforeAppInit installs as the platform base's popup host: the framework's
    // dialog control and notification, and this manager's playback switch.
    static Veltrix::Utils::PopupHost::Calls PopupHostCalls();
    static void ParseLaunchArguments(const std::string& arguments);
    static void ParseLaunchArguments();
    static QCoro::Task<> AfterAppInit();
    static void BeforeMainLoaded(std::shared_ptr<IApplication> app);
    static void BeforeMainLoadedContinue();
    static void AfterEngineInitialized();
    // The first time: starts the app context's start (the grid request among it) and the
    // wait of FirstGridWait for a grid. InvalidOperationException when
    // BeforeMainLoaded/BeforeMainLoadedContinue did not run.
    static void AfterMainLoaded();

    // Reason switches. Any thread.
    static void LeaveGameScreen(const std::string& reason);
    static void EnterGameScreen(const std::string& reason);
    static void PreventGamePlayback(const std::string& reason);
    static void AllowGamePlayback(const std::string& reason);
    static void StopTouchProcessing(const std::string& reason);
    static void StartTouchProcessing(const std::string& reason);
    // No reason keeps the app outside the game screen.
    static bool InGameState();
    // Applies the switches to the game object. Any thread.
    static void UpdateState();

    // The event-bus listener (the thread that fired the event).
    void OnEvent(std::int32_t eventId, const Parlora::Events::EventData& data) override;
    // The navigation manager's closing hook: announces the closing, ends every HTTP
    // transfer, lets background work end, then stops the file logger (which goes on to
    // the program's end while work still runs). UI thread.
    static void ApplicationClosing();
    // The device's network came or went. Any thread.
    static void OnNetworkStatusChanged();

    // The grid's promotion page / the news page, one at a time. UI thread.
    static void ShowGridHtml();
    static QCoro::Task<> ShowGridHtmlAsync();
    static QCoro::Task<> ShowNewsAsync();
    static bool IsNewsReady();
    static bool IsGridHtmlReady();
    // UI thread.
    static void ShowAppUpdateDialog();
    static void HideAppUpdateDialog();
    // Opens a link a server page asked for: only a link with the app's marker is opened,
    // with the marker removed, and only through the launcher's allowed schemes; another
    // link is said at info level (PromoLink::OpenOutside). Any thread.
    static void LaunchUri(const std::string& uri);
    // Shows the grid button with this image (none hides it), on the UI thread.
    static void UpdateGridButtonState(const std::optional<std::string>& uri);

    // Stops the record button's recording (through the hook the button installs).
    static void StopRecording();
    static void SetRecordingStopper(std::function<void()> stopper);
    static void InfoMenuClosed();
    static void RecorderSharingListClosed();
    static void VideoGalleryButtonClicked() {}
    static bool IsVideoGalleryReady();
    static void SetIsVideoGalleryReady(bool value);

    // The app version seen at the last start ("AppManager_PreviousAppVersion").
    static std::optional<std::string> PreviousAppVersion();
    static void SetPreviousAppVersion(const std::optional<std::string>& value);

    // Notifications for pages; raised on the thread of the change.
    static Notification& OnNewGridDataDownloaded();
    static Notification& OnGridDataReady();
    static Notification& OnVideoGalleryReady();
    static Notification& OnInfoMenuClose();
    static Notification& OnRecorderSharingListClose();
    static Notification& OnScreenTransition();

    // Waits for the pool to go idle, and on the UI thread runs the UI actions that its jobs
    // post meanwhile; false when work still runs after `timeout`. Closing waits so.
    static bool DrainBackgroundWork(std::chrono::milliseconds timeout = ClosingDrainTimeout);
    // The program's end, once its event loop has returned: ends every wait on a timer,
    // lets background work finish, and the UI actions it posts run, with the waits and
    // the work those start in turn, while what they use is alive. Work still running
    // `timeout` after the call (stuck, or deaf to the closing) ends with the process,
    // here, before anything it may use is destroyed: one warning names it, the run counts
    // as closed, the log is flushed and the process ends with `code`. UI thread.
    static void FinishBackgroundWork(int code, std::chrono::milliseconds timeout = ClosingDrainTimeout);

private:
    struct PageGuard;

    // Any thread.
    void UpdateStateNow();
    void ApplyTouchSwitch(IApplication& app, bool noTouch);
    void StopRecordingNow();
    std::shared_ptr<IApplication> App() const;
    std::shared_ptr<AppContext> Context() const;
    void SubscribeServices(AppContext& context);
    void StartContextHook(void (AppContext::*hook)(), const char* name);

    // Service handlers: the thread that raised the event (grid handlers: the pool thread
    // that loaded or downloaded the grid).
    void OnGridData(const nlohmann::json& grid, bool fresh);
    // Whether the grid manager's grid is the package's.
    bool IsPackagedGrid() const;
    void OnGridHtmlReady(const std::string& page, const std::optional<std::string>& buttonImage);
    void OnNewsReady(const nlohmann::json& news, const std::optional<std::string>& content);
    void OnNewSession();
    void OnPushSubscriptionChanged(bool subscribed);

    // UI thread.
    QCoro::Task<> ShowPageAsync(std::string page, const char* reason, bool news);
    bool TryMarkPageVisible(bool news);
    void ClearPageVisible(bool news);
    std::optional<std::string> AppUpdateLink(bool& privacyTerms) const;

    // The lock of the running and entered flags (recursive: the game object may change a
    // reason from inside Start or Stop).
    std::recursive_mutex m_runningLock;
    bool m_gameSceneEntered = false;
    bool m_gameSceneRunning = false;

    MultiSwitch m_preventGameTouchesSwitch;
    MultiSwitch m_preventGamePlaybackSwitch;
    MultiSwitch m_outsideGameSceneSwitch;

    mutable std::mutex m_mutex;   // guards the members below
    std::shared_ptr<AppContext> m_appContext;
    std::shared_ptr<IApplication> m_app;
    std::optional<std::string> m_launchArgs;
    std::optional<std::string> m_gridButtonUri;
    std::optional<std::string> m_gridHtmlUri;
    std::optional<std::string> m_appUpdateUrl;
    nlohmann::json m_currentNewsData;
    std::optional<std::string> m_currentNewsContent;
    bool m_isGridHtmlVisible = false;
    bool m_isNewsVisible = false;
    bool m_appStarted = false;
    std::function<void()> m_recordingStopper;
    std::shared_ptr<XAML::AppUpdateDialog> m_appUpdateDialog;
    bool m_shownAppUpdateDialog = false;

    std::atomic<bool> m_isVideoGalleryReady = false;
    std::vector<boost::signals2::scoped_connection> m_connections;
    // UI thread: the navigation manager's closing hook, made once however often the app
    // launches.
    boost::signals2::scoped_connection m_closingHook;
    // UI thread: the closing runs; a UI action its drain runs that closes again finds it so.
    bool m_closing = false;
    QMetaObject::Connection m_networkConnection;
    bool m_listening = false;

    Notification m_onNewGridDataDownloaded;
    Notification m_onGridDataReady;
    Notification m_onVideoGalleryReady;
    Notification m_onInfoMenuClose;
    Notification m_onRecorderSharingListClose;
    Notification m_onScreenTransition;
};

} // namespace Veltrix::Core
