// An app that fails where nobody catches: the crash test runs it and looks at what is left
// on disk. Arguments: the app data folder, then "event" (a posted event's handler throws)
// or "thread" (a thread's function throws, which ends in std::terminate), or "ours" (a
// posted event's handler throws one of the app's own exceptions, which keep their stack),
// or "two" (while the report of a posted event's failure is being written, a thread's
// function throws as well), or "locked" (a thread's function fails while it holds the
// settings store's lock: reading a stored value that cannot be read, planted beforehand),
// or "unwritable" (the data folder, given below a file, cannot be made, and a thread asks
// for the settings store), or "signal" (the run, marked, ends on SIGSEGV sent to itself),
// or "killed" (the run, marked, ends on SIGKILL), or "overflow" (the run, marked, recurses
// until its stack has no room left), or "fault" / "sent" (a SIGSEGV handler of its own,
// which prints what it was handed and ends the run with RecordedExitCode, is in place
// before the run is marked; then a write to a page that allows none faults, or SIGSEGV
// is sent), or "second-request" (the app's quit signals: the close that SIGINT starts
// asks again with SIGINT; a second request that does not end the run prints "swallowed"),
// or "start" (the next start: the run is marked, the app's context starts the log again,
// a line is logged, and the run closes), or "posted-at-end" (the run closes as the app does
// with an element still queued for release, which holds a running animation that posts as
// it stops, and with a chain of posts that each post the next; it prints whether the element
// went while the application object lived and when the chain has ended), or "work-left"
// (the run ends as the app does, with WorkLeftExitCode, while a pool job that never ends
// uses an object of the run; it prints whether that object went). Every run but
// "unwritable" sets its run mark first, as the app does.

#include "appframework/AppManager.h"
#include "appframework/CrashReportingApplication.h"
#include "appframework/CrashReports.h"
#include "appframework/QuitSignals.h"
#include "appframework/RunMark.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPropertyAnimation>
#include <QQuickItem>
#include <QTimer>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr int RecordedExitCode = 40;

void WriteOut(std::string_view text)
{
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, text.data(), text.size());
}

// "<label> <number>\n" on stdout, without allocating (it runs in a signal handler).
void PrintNumber(std::string_view label, std::intmax_t number, int base = 10)
{
    char line[64];
    char* at = std::copy(label.begin(), label.end(), line);
    *at++ = ' ';
    at = std::to_chars(at, line + sizeof line - 1, number, base).ptr;
    *at++ = '\n';
    WriteOut(std::string_view(line, static_cast<std::size_t>(at - line)));
}

// The SIGSEGV action the run mark's handler replaces: what a sanitizer or a debugger
// would be handed.
void RecordSignal(int, siginfo_t* info, void*)
{
    PrintNumber("code", info->si_code);
    PrintNumber("address", static_cast<std::intmax_t>(reinterpret_cast<std::uintptr_t>(info->si_addr)), 16);
    ::_exit(RecordedExitCode);
}

void InstallRecorder()
{
    struct sigaction action {};
    action.sa_sigaction = RecordSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGSEGV, &action, nullptr);
}

// Writes to a page that allows no access, after printing its address.
void Fault()
{
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    PrintNumber("expected", static_cast<std::intmax_t>(reinterpret_cast<std::uintptr_t>(page)), 16);
    *static_cast<volatile char*>(page) = 1;
}

// Recurses until the stack has no room left: each call keeps a frame of its own (the sum is
// taken after the call); the depth never reaches the end it is checked against.
int Overflow(int depth)
{
    if (depth == std::numeric_limits<int>::max())
        return 0;
    volatile char frame[512];
    frame[depth % sizeof(frame)] = static_cast<char>(depth);
    return Overflow(depth + 1) + frame[depth % sizeof(frame)];
}

// Whether a failure has reached std::terminate, which hands it on to the crash reports'
// handler installed before. A terminate handler is a plain function: what it shares with
// the thread that waits for it is reached through TheTerminateWatch().
struct TerminateWatch {
    std::terminate_handler reports = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
};

TerminateWatch& TheTerminateWatch()
{
    static TerminateWatch watch;
    return watch;
}

// On the failing thread, inside std::terminate.
[[noreturn]] void NoteTermination() noexcept
{
    TerminateWatch& watch = TheTerminateWatch();
    {
        std::lock_guard lock(watch.mutex);
        watch.reached = true;
    }
    watch.changed.notify_all();
    watch.reports();
    std::abort();
}

// Puts the note before the crash reports' terminate handler.
void WatchTerminations() { TheTerminateWatch().reports = std::set_terminate(NoteTermination); }

// Waits, up to `within`, until a failure has reached the crash reports' terminate handler.
bool TerminationReached(std::chrono::milliseconds within)
{
    TerminateWatch& watch = TheTerminateWatch();
    std::unique_lock lock(watch.mutex);
    return watch.changed.wait_for(lock, within, [&watch] { return watch.reached; });
}

// An exception whose message, when the report first asks for it, makes a second thread
// fail too, and waits until that failure has reached the crash reports' handler. Were the
// handler to end the process at once, it would end it before this report is written, which
// takes far longer than that hand-over. A failure that never reaches it within half the
// report's deadline gives the report a message of its own.
class ReportedWhileAnotherFails : public std::runtime_error {
public:
    ReportedWhileAnotherFails() : std::runtime_error("boom while another fails") {}
    const char* what() const noexcept override
    {
        if (!m_started) {
            m_started = true;
            std::thread([] { throw std::runtime_error("the second failure"); }).detach();
            if (!TerminationReached(Veltrix::Core::CrashReports::ReportDeadline / 2))
                return "the second failure did not reach the crash reports' handler";
        }
        return std::runtime_error::what();
    }

private:
    mutable bool m_started = false;
};

class ThrowingReceiver : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("boom from a posted event");
        if (event->type() == QEvent::User + 1)
            throw Runtime::InvalidOperationException("boom of ours");
        if (event->type() == QEvent::User + 2)
            throw ReportedWhileAnotherFails();
        return QObject::event(event);
    }
};

// Posts itself again `left` more times through the UI thread's actions, then says so: each
// step is posted while the one before runs.
void PostChain(int left)
{
    Runtime::PostToUiThread([left] {
        if (left == 0)
            WriteOut("the chain of posts ended\n");
        else
            PostChain(left - 1);
    });
}

// A panel lets go of a child added in code on the next turn of the event loop, which the
// run's end reaches first: the app's end must deliver it while the application object lives,
// with what was posted after it, round by round.
void EndWithAnElementQueuedForRelease()
{
    QQuickItem panel;
    auto child = std::make_shared<QQuickItem>();
    Runtime::Xaml::Element::AppendChild(&panel, child);
    QObject::connect(child.get(), &QObject::destroyed, [] {
        WriteOut(QCoreApplication::instance() ? "released while the application lived\n" : "released in Qt's clean-up\n");
    });
    // Owned by the item, as Qt children are. Once it has started, it posts as it stops,
    // which it does as the item goes.
    auto* fade = new QPropertyAnimation(child.get(), "opacity", child.get());
    fade->setDuration(60000);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->start();
    QCoreApplication::sendPostedEvents();
    Runtime::Xaml::Element::RemoveFromParent(child.get());
    child.reset();
    PostChain(12);
    Runtime::RunPostedWorkToTheEnd();
    Veltrix::Core::RunMark::End();
}

// The exit code the run's end is given in "work-left".
constexpr int WorkLeftExitCode = 41;

// The run ends, as the app does, while a pool job that never ends uses an object of the
// run: the end must leave the object alone and end the process with the run's code.
void EndWithWorkLeft()
{
    struct Used {
        ~Used() { WriteOut("the object the work uses went\n"); }
        std::promise<void> never;
    };
    {
        const auto used = std::make_unique<Used>();
        std::promise<void> started;
        auto running = started.get_future();
        Runtime::Forget(Runtime::RunOnPool([&used, &started] {
            started.set_value();
            used->never.get_future().wait();
        }));
        running.wait();
        Veltrix::Core::AppManager::FinishBackgroundWork(WorkLeftExitCode, std::chrono::milliseconds(200));
        WriteOut("the end went on\n");
    }
    Veltrix::Core::RunMark::End();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string failure = argv[2];
    Veltrix::Core::CrashReportingApplication app(argc, argv);
    Runtime::StorageRoots::SetAppDataFolder(argv[1]);
    if (failure == "unwritable") {
        // The data folder cannot be made: opening the store fails, and nothing catches it.
        Veltrix::Core::CrashReports::InstallHandler();
        std::thread([] { Runtime::SettingsStore::Current(); }).join();
        return 0;
    }
    Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open(Runtime::StorageRoots::SettingsFile()));
    Veltrix::Core::CrashReports::InstallHandler();
    if (failure == "two")
        WatchTerminations();
    using Veltrix::WinUtils::Log::Logger;
    Logger::SetLevel(Logger::LogLevel::INFO);
    if (failure == "fault" || failure == "sent")
        InstallRecorder();
    Veltrix::Core::RunMark::Begin();
    Logger::InfoT("Child", "The child runs: {0}", failure);

    if (failure == "fault") {
        Fault();
        return 0;
    }
    if (failure == "sent") {
        ::kill(::getpid(), SIGSEGV);
        return 0;
    }
    if (failure == "start") {
        Logger::ClearSavedLog();
        Logger::InfoT("Child", "The next run goes on");
        Veltrix::Core::RunMark::End();
        return 0;
    }
    if (failure == "posted-at-end") {
        EndWithAnElementQueuedForRelease();
        return 0;
    }
    if (failure == "work-left") {
        EndWithWorkLeft();
        return 0;
    }
    if (failure == "second-request") {
        Veltrix::Core::QuitSignals quitSignals;
        quitSignals.Listen([] {
            ::raise(SIGINT);
            WriteOut("swallowed\n");
            ::_exit(3);
        });
        QTimer::singleShot(0, [] { ::raise(SIGINT); });
        return app.exec();
    }

    if (failure == "overflow")
        return Overflow(0);
    if (failure == "signal" || failure == "killed") {
        ::kill(::getpid(), failure == "signal" ? SIGSEGV : SIGKILL);
        return 0;
    }

    if (failure == "locked") {
        const auto store = Runtime::SettingsStore::Current();
        store->LocalSettings().Values().Insert("damaged", Runtime::SettingValue(std::int32_t {1}));
        sqlite3* raw = nullptr;
        sqlite3_open(Runtime::StorageRoots::SettingsFile().c_str(), &raw);
        sqlite3_exec(raw, "UPDATE setting_values SET type = 999 WHERE key = 'damaged'", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        // Nothing catches it: the thread ends in std::terminate with its frames, and the
        // store's lock in them, never unwound.
        std::thread([store] { store->LocalSettings().Values().Lookup("damaged"); }).join();
        return 0;
    }
    if (failure == "thread") {
        std::thread([] { throw std::runtime_error("boom from a thread"); }).join();
        return 0;
    }
    ThrowingReceiver receiver;
    const auto type = failure == "ours" ? QEvent::User + 1 : failure == "two" ? QEvent::User + 2 : QEvent::User;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::Type(type)));
    return app.exec();   // not reached: the handler ends the process
}
