#include "appframework/QuitSignals.h"

#include "appframework/RunMark.h"
#include "platform/WinUtils/Log/Logger.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <system_error>

namespace Veltrix::Core {

namespace {

constexpr std::array EndSignals {SIGTERM, SIGHUP, SIGINT};

// What the handler reaches: a handler can reach nothing else, so this is state of the
// process. Written by the constructor before the handler is installed, taken back by the
// destructor after it is gone.
struct EndRequests {
    // The pipe's write end (-1: no instance).
    std::atomic<int> writeFd {-1};
    // Which signals came already: the same one again ends the process at once. Another
    // one does not: at logout the session sends SIGTERM and SIGHUP together.
    std::array<std::atomic<bool>, EndSignals.size()> requested {};
    // The actions the handler replaced, and which signals it catches (not those the app
    // was started with ignored).
    std::array<struct sigaction, EndSignals.size()> previous {};
    std::array<bool, EndSignals.size()> caught {};
};
constinit EndRequests endRequests;

// A second request while the app closes (a close that hangs, or takes long): the user
// wants it gone now, as a terminal program goes on a second Ctrl+C or kill. The process
// ends by the signal's default action, so its parent sees how it ended. The run mark goes
// first: this is no crash for the next start to report. The log needs nothing: each line
// reached the system as it was written. Async-signal-safe: unlink, sigaction and raise.
void EndNow(int signal) noexcept
{
    RunMark::EndFromSignalHandler();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // Blocked while this handler runs: delivered, and the process ended, as it returns.
    ::raise(signal);
}

std::size_t EndSignalIndex(int signal) noexcept
{
    std::size_t index = 0;
    while (index < EndSignals.size() && EndSignals[index] != signal)
        ++index;
    return index;
}

// Async-signal-safe: a first request is one byte into the pipe, which the UI thread reads.
void OnEndSignal(int signal)
{
    const int savedErrno = errno;
    const std::size_t index = EndSignalIndex(signal);
    if (index < EndSignals.size() && endRequests.requested[index].exchange(true)) {
        EndNow(signal);
    } else if (const int fd = endRequests.writeFd.load(); fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

// Catches each signal that is not ignored, keeping the action it replaces.
void InstallEndHandler()
{
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < EndSignals.size(); ++i) {
        struct sigaction& previous = endRequests.previous[i];
        ::sigaction(EndSignals[i], nullptr, &previous);
        // Ignored by whoever started the app (nohup, a shell's background job): the app
        // was asked to live on when its terminal goes.
        endRequests.caught[i] = (previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_IGN;
        if (endRequests.caught[i])
            ::sigaction(EndSignals[i], &action, nullptr);
    }
}

// The pipe from the handler to the UI thread: made once and kept for the life of the
// process, so that a handler still running on another thread while an instance goes writes
// into it, never into a descriptor closed (or reused) meanwhile.
const std::array<int, 2>& SignalPipe()
{
    static const std::array<int, 2> ends = [] {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe2");
        return std::array<int, 2> {fds[0], fds[1]};
    }();
    return ends;
}

void DrainPipe(int readFd)
{
    char bytes[16];
    while (::read(readFd, bytes, sizeof bytes) > 0) {
    }
}

void RestoreActions()
{
    for (std::size_t i = 0; i < EndSignals.size(); ++i) {
        if (endRequests.caught[i])
            ::sigaction(EndSignals[i], &endRequests.previous[i], nullptr);
        endRequests.caught[i] = false;
    }
}

} // namespace

QuitSignals::QuitSignals()
{
    m_readFd = SignalPipe()[0];
    DrainPipe(m_readFd);   // what came for an earlier instance after it went
    for (auto& requested : endRequests.requested)
        requested.store(false);
    endRequests.writeFd.store(SignalPipe()[1]);
    InstallEndHandler();
}

void QuitSignals::Listen(std::function<void()> quit)
{
    m_quit = std::move(quit);
    m_notifier = std::make_unique<QSocketNotifier>(m_readFd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { OnSignalled(); });
}

QuitSignals::~QuitSignals()
{
    RestoreActions();
    m_notifier.reset();
    endRequests.writeFd.store(-1);
}

void QuitSignals::OnSignalled()
{
    DrainPipe(m_readFd);
    WinUtils::Log::Logger::InfoT("App", "The session asks the app to end");
    m_quit();
}

} // namespace Veltrix::Core
