#include "appframework/QuitSignals.h"

#include "platform/WinUtils/Log/Logger.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

namespace Veltrix::Core {

namespace {

constexpr std::array EndSignals {SIGTERM, SIGHUP, SIGINT};

// The pipe's write end, the one thing the handler reaches (-1: no instance).
constinit std::atomic<int> signalWriteFd {-1};

// Async-signal-safe: one byte into the pipe, which the UI thread reads.
void OnEndSignal(int)
{
    const int savedErrno = errno;
    if (const int fd = signalWriteFd.load(); fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

void SetHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : EndSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> quit) : m_quit(std::move(quit))
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    m_readFd = fds[0];
    signalWriteFd.store(fds[1]);
    m_notifier = std::make_unique<QSocketNotifier>(m_readFd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { OnSignalled(); });
    SetHandler(OnEndSignal);
}

QuitSignals::~QuitSignals()
{
    SetHandler(SIG_DFL);
    m_notifier.reset();
    ::close(signalWriteFd.exchange(-1));
    ::close(m_readFd);
}

void QuitSignals::OnSignalled()
{
    char bytes[16];
    while (::read(m_readFd, bytes, sizeof bytes) > 0) {
    }
    WinUtils::Log::Logger::InfoT("App", "The session asks the app to end");
    m_quit();
}

} // namespace Veltrix::Core
