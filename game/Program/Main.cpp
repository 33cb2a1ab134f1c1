// The program: one application per user (a later start hands its arguments to the
// running one and ends), the crash handler, the window, and the application object
// that runs the start-up road.

#include "game/App.h"
#include "game/SingleInstance.h"

#include "appframework/AppManager.h"
#include "appframework/CrashReportingApplication.h"
#include "appframework/CrashReports.h"
#include "appframework/DataFolderCheck.h"
#include "appframework/QuitSignals.h"
#include "appframework/RunMark.h"
#include "appframework/StorageNotices.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/clock/Clock.h"
#include "runtime/memory/HeapMemory.h"
#include "runtime/notifications/ToastNotifier.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Window.h"
#include "runtime/xaml/WindowActivation.h"
#include "runtime/xaml/web/WebView.h"

#include <QIcon>
#include <QPointer>

#include <QQuickWindow>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define MIMBLET_CHECKS_LEAKS 1
#endif
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The launch-argument string: the command line's arguments separated by spaces.
std::string LaunchArguments(int argc, char** argv)
{
    std::string arguments;
    for (int i = 1; i < argc; ++i) {
        if (!arguments.empty())
            arguments += ' ';
        arguments += argv[i];
    }
    return arguments;
}

// MIMBLET_LOG_LEVEL (verbose, debug, info, warn, error) overrides the build's log level.
void ApplyLogLevel()
{
    using Veltrix::WinUtils::Log::Logger;
    const QString wanted = qEnvironmentVariable("MIMBLET_LOG_LEVEL").toLower();
    const std::pair<const char*, Logger::LogLevel> levels[] = {
        {"verbose", Logger::LogLevel::VERBOSE}, {"debug", Logger::LogLevel::DEBUG}, {"info", Logger::LogLevel::INFO},
        {"warn", Logger::LogLevel::WARN},       {"error", Logger::LogLevel::ERROR}};
    for (const auto& [name, level] : levels)
        if (wanted == QLatin1String(name))
            Logger::SetLevel(level);
}

QIcon AppIcon()
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("mimblet"));
    const auto folder = Runtime::StorageRoots::PackageFolder() / "Assets" / "Icons";
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QString::fromStdString((folder / ("mimblet_" + std::to_string(size) + ".png")).string()), QSize(size, size));
    return icon;
}

#if defined(MIMBLET_CHECKS_LEAKS)
// Draws one last frame as the window's contents end, for the leak check at the end: the
// software scene graph deletes the textures it made for pictures only at the end of a frame
// once Qt's picture cache lets go of them, never when the window goes. Nothing else needs
// it, and a graphics API's render thread must not be asked for a frame of a window that
// has closed (it fails inside its frame). Declared after the window and before what it
// shows, so that it runs once the window's items are gone and before the window itself.
class LastFrame {
public:
    explicit LastFrame(QQuickWindow& window) : m_window(window) {}
    ~LastFrame()
    {
        if (m_window.rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
            return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_window.releaseResources();
        m_window.grabWindow();
    }
    LastFrame(const LastFrame&) = delete;
    LastFrame& operator=(const LastFrame&) = delete;

private:
    QQuickWindow& m_window;
};
#else
struct LastFrame {
    explicit LastFrame(QQuickWindow&) {}
};
#endif

// What the sanitized program ends with when it leaked (LeakSanitizer's own exit code).
[[maybe_unused]] constexpr int LeakExitCode = 23;

// Under the sanitizers: everything Run made is gone, so any block no thread or global
// still reaches is a leak. The leak checker's own check at exit never runs (the program
// ends with _Exit): it runs here, reports on stderr, and a leak makes the exit code
// LeakExitCode. ASAN_OPTIONS=detect_leaks=0 turns it off.
int CheckForLeaks(int code)
{
#if defined(MIMBLET_CHECKS_LEAKS)
    if (__lsan_do_recoverable_leak_check() != 0)
        return LeakExitCode;
#endif
    return code;
}

// Qt ends the process with exit(1) when its display goes away (the X server ended or
// crashed), once it has logged why. The static destructors would then run beside the
// services' threads, which still post to what they destroy: the process ends as main
// ends it instead, its log flushed. exit() destroys the calling thread's thread-local
// objects before any static one, so the UI thread (where Qt reads the display) gets here
// through its ExitGuard; exit() from another thread through an exit handler, after the
// statics made since the handler was registered. The thread that called exit().
void EndWithoutStaticDestructors()
{
    Veltrix::WinUtils::Log::Logger::Cleanup();
    std::fflush(nullptr);
    std::_Exit(1);
}

// Made on the UI thread before its event loop runs: its destruction means that the
// thread called exit(), for the program itself ends with _Exit.
struct ExitGuard {
    ~ExitGuard() { EndWithoutStaticDestructors(); }
};

void GuardUiThreadExit() { [[maybe_unused]] thread_local const ExitGuard guard; }

} // namespace

// Both audio streams (the output and the microphone) carry the app's name and icon in the
// sound server's lists; a value the user set wins.
void NameAudioStreams()
{
    setenv("PULSE_PROP_application.name", "Mimblet", 0);
    setenv("PULSE_PROP_application.icon_name", "mimblet", 0);
}

// OpenAL keeps its PulseAudio stream on the device it opened on unless its settings allow
// moves: the user could not send the app's sound to another output. The package's
// settings file allows them (and leaves out the effect sends the app never uses); OpenAL
// reads it after the user's own files. A settings file the user names in ALSOFT_CONF wins.
void UsePackageAudioSettings()
{
    const auto settings = Runtime::StorageRoots::PackageFolder() / "Assets" / "alsoft.conf";
    std::error_code error;
    if (std::filesystem::exists(settings, error))
        setenv("ALSOFT_CONF", settings.c_str(), 0);
}

// OpenAL writes its own errors on stderr (a sound server that went away, a backend it
// could not open); the app notices those itself and logs them once, so OpenAL stays quiet
// unless the user asks it to speak.
void QuietenTheAudioLibrary()
{
    setenv("ALSOFT_LOGLEVEL", "0", 0);
}

// The program from its start to the end of its event loop; everything it created on the
// way is gone when it returns.
static int Run(int argc, char** argv)
{
    // The token the launcher gave this start, read before the toolkit sees it: a later
    // start hands it to the running one, whose window it lets come to the front.
    const std::string activationToken = qEnvironmentVariable("XDG_ACTIVATION_TOKEN").toStdString();
    NameAudioStreams();
    UsePackageAudioSettings();
    QuietenTheAudioLibrary();
    QGuiApplication::setApplicationName(QStringLiteral("mimblet"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Mimblet"));
    QGuiApplication::setDesktopFileName(QStringLiteral("mimblet"));
    // The run that only shows why a start ended (DataFolderCheck::Report starts it).
    if (Veltrix::Core::DataFolderCheck::IsReportRun(argc, argv))
        return Veltrix::Core::DataFolderCheck::ShowReport(argc, argv);
    // Logout, shutdown or Ctrl+C in a terminal close the app as its close button does, from
    // its first moment: a request at any moment of the start is no crash, and waits for the
    // event loop to close it. A second Ctrl+C ends it at once.
    Veltrix::Core::QuitSignals quitSignals;
    QPointer<QQuickWindow> shownWindow;
    // The news, web and how-to-play pages show web pages: the web engine is set up before
    // the application object exists (its browser processes start with the first page).
    Runtime::Xaml::WebView::InitializeBeforeApplication();
    Veltrix::Core::CrashReportingApplication application(argc, argv);
    quitSignals.Listen([&shownWindow] {
        if (shownWindow && shownWindow->isVisible())
            shownWindow->close();
        else
            QCoreApplication::quit();
    });
    const std::string arguments = LaunchArguments(argc, argv);

    Veltrix::Mimblet::SingleInstance single;
    if (single.HandOverOrListen(arguments, activationToken))
        return 0;

    // A data folder that cannot be written (a read-only disk) ends the start with a
    // message: nothing after this point could store a thing.
    if (const auto problem = Veltrix::Core::DataFolderCheck::Problem()) {
        Veltrix::Core::DataFolderCheck::Report(*problem);
        return 1;
    }
    ApplyLogLevel();
    Veltrix::Core::CrashReports::InstallHandler();
    // Before anything else is logged: a previous run that ended without closing is reported
    // from its log, then this run's log starts afresh.
    Veltrix::Core::RunMark::Begin();
    const boost::signals2::scoped_connection storeWrites = Veltrix::Core::StorageNotices::WatchWrites();

    int code = 0;
    {
        QQuickWindow window;
        window.setTitle(QStringLiteral("Mimblet"));
        window.setColor(Qt::black);
        window.resize(480, 720);
        shownWindow = &window;
        // The icon (an icon theme's look-up and six pictures read) waits for the window's
        // first frame, which it would delay; it reaches the window a moment after (on the UI
        // thread: the signal comes from the render thread where one draws).
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window, [] { QGuiApplication::setWindowIcon(AppIcon()); },
            Qt::SingleShotConnection);
        const LastFrame lastFrame(window);
        Runtime::Xaml::Window appWindow(window);
        Veltrix::Mimblet::App app(appWindow);
        const boost::signals2::scoped_connection laterStarts =
            single.ArgumentsReceived.connect([&app, &window](const std::string& later, const std::string& token) {
                // The window comes to the front with the launcher's token (on Wayland): handed
                // to the window itself, never through the environment, which other threads read.
                Runtime::Xaml::WindowActivation::UseToken(window, QString::fromStdString(token));
                Runtime::Forget(Runtime::FailOnException(app.OnLaunched(later)));
            });
        // A toast the user activates launches the app again with the toast's launch text, as
        // a second start would (raised on the UI thread).
        const auto toasts = Runtime::ToastNotifier::Current();
        const boost::signals2::scoped_connection toastActivated =
            toasts->Activated.connect([&app](const std::string& launch) {
                Runtime::Forget(Runtime::FailOnException(app.OnLaunched(launch)));
            });
        Runtime::Forget(Runtime::FailOnException(app.OnLaunched(arguments)));
        std::atexit(EndWithoutStaticDestructors);
        GuardUiThreadExit();
        code = application.exec();
        // What still waits on a timer (a delayed first count, the engine's wait for its next
        // frame, a popup's fade) ends cancelled while the objects it belongs to are alive,
        // and what a timer handed to the pool just before the end (an analytics storage
        // step) finishes and resumes what awaits it: nothing is left suspended behind. Work
        // that does not end ends the process here, with what it uses alive.
        Veltrix::Core::AppManager::FinishBackgroundWork(code);
    }
    // What the app's objects posted as they ended (a panel letting go of a removed child on
    // the next turn) runs while the application object lives.
    Runtime::RunPostedWorkToTheEnd();
    Veltrix::WinUtils::Log::Logger::InfoT("App", "The app ends ({0})", code);
    Veltrix::Core::RunMark::End();
    return code;
}

int main(int argc, char** argv)
{
    // One allocator arena for the whole process: what a thread frees goes back to the one
    // heap that ReleaseFreed trims whole, instead of the top of an arena of its own, which
    // glibc does not trim (five clips left 41.6 MB more with an arena per encoder thread,
    // 28 MB with one, all of it taken by the first clip). The app's threads allocate little
    // once it runs, and their small blocks come from per-thread caches without a lock.
    Runtime::HeapMemory::LimitArenas(1);
    const int code = Run(argc, argv);
    // The process-wide services' threads (the timer, the audio devices, the pool) still
    // run, and a due timer or a sound's end may call into the log or the audio library:
    // static destructors would tear those down beside them. The app has closed and its
    // data is written, so the process ends here without them, its log flushed.
    Veltrix::WinUtils::Log::Logger::Cleanup();
    const int exitCode = CheckForLeaks(code);
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
