#include "appframework/RunMark.h"

#include "appframework/CrashReports.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/storage/StorageRoots.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

namespace Veltrix::Core {

using WinUtils::Log::Logger;

namespace {

// The signals that end the process by default because something went wrong, whose end the
// next start reports. The session's requests to end (SIGTERM, SIGHUP, SIGINT) close the app
// instead (QuitSignals).
constexpr std::array FatalSignals {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGQUIT};
constexpr int MaxFrames = 64;
// Room for the handler when the thread's own stack has none left (an overflow): the
// backtrace and its unwinder take a few kibibytes.
constexpr std::size_t AlternateStackSize = 64 * 1024;
constexpr std::string_view SignalLine = "signal ";

// What the signal handlers reach: a handler can reach nothing else, so this is state of the
// process. The mark's descriptor is set by Begin before the handlers are installed and
// taken back by End (or by the first fatal signal); the actions they replaced are written
// before they are installed and only read afterwards.
struct HandlerState {
    std::atomic<int> markFd {-1};
    // The mark's path, for EndFromSignalHandler: written by Begin before it sets markFd.
    std::array<char, PATH_MAX> markPath {};
    std::array<struct sigaction, FatalSignals.size()> previous {};
    // The stack the handler runs on in the thread that called Begin; registered there for
    // the rest of the process, so never freed.
    alignas(16) std::array<std::byte, AlternateStackSize> alternateStack {};
};
constinit HandlerState handlers;

// This run's mark, set by Begin and removed by End, which may run on different threads.
struct MarkFile {
    std::mutex mutex;
    std::filesystem::path path; // empty: no mark
};

MarkFile& TheMarkFile()
{
    static MarkFile file;
    return file;
}

// Async-signal-safe from here to OnFatalSignal: only write(2), backtrace and sigaction.
void WriteAll(int fd, const char* text, std::size_t size) noexcept
{
    while (size > 0) {
        const ssize_t written = ::write(fd, text, size);
        if (written <= 0)
            return;
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

// "signal <number>\n" and the stack, one frame a line.
void WriteSignal(int fd, int signal) noexcept
{
    char line[32];
    std::size_t at = 0;
    for (const char c : SignalLine)
        line[at++] = c;
    char digits[12];
    std::size_t count = 0;
    for (unsigned value = static_cast<unsigned>(signal); count == 0 || value > 0; value /= 10)
        digits[count++] = static_cast<char>('0' + value % 10);
    while (count > 0)
        line[at++] = digits[--count];
    line[at++] = '\n';
    WriteAll(fd, line, at);
    void* frames[MaxFrames];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, MaxFrames), fd);
}

// Whether the processor raised `signal` for the instruction that was running, which runs
// again when the handler returns (si_code > 0: the kernel's own codes; a sent signal has
// SI_USER, SI_TKILL, SI_QUEUE and the like, all <= 0). A trap (int3) and a refused system
// call are reported after their instruction, which never runs again.
bool RaisedByFault(int signal, const siginfo_t* info) noexcept
{
    const bool rerun = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
    return rerun && info && info->si_code > 0;
}

void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    // The first fatal signal is the one that counts: a later one (the abort of a
    // sanitizer's report, say) finds the mark taken.
    if (const int fd = handlers.markFd.exchange(-1); fd >= 0)
        WriteSignal(fd, signal);
    // The action this handler replaced ends the process (a sanitizer's report, a debugger,
    // the desktop's crash handler), and must see the signal as it came: a fault happens
    // again, with its own address and code, when the handler returns to the instruction
    // that raised it; only a signal that was sent is sent again.
    for (std::size_t i = 0; i < FatalSignals.size(); ++i)
        if (FatalSignals[i] == signal)
            ::sigaction(signal, &handlers.previous[i], nullptr);
    if (!RaisedByFault(signal, info))
        ::raise(signal);
}

// A stack overflow's SIGSEGV has no stack left to run a handler on: in the calling thread
// (Begin's: the UI thread) the handler runs on a stack of its own. A thread that has one
// already (a sanitizer gives each thread its own) keeps it. Other threads have none: an
// overflow there ends the process with no signal written into the mark.
void UseAlternateStack() noexcept
{
    stack_t current {};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
        return;
    stack_t own {};
    own.ss_sp = handlers.alternateStack.data();
    own.ss_size = handlers.alternateStack.size();
    ::sigaltstack(&own, nullptr);
}

void InstallHandlers()
{
    UseAlternateStack();
    // backtrace() loads its unwinder on first use, which a signal handler cannot do.
    void* frame = nullptr;
    ::backtrace(&frame, 1);
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < FatalSignals.size(); ++i)
        ::sigaction(FatalSignals[i], &action, &handlers.previous[i]);
}

void RestoreHandlers() noexcept
{
    for (std::size_t i = 0; i < FatalSignals.size(); ++i)
        ::sigaction(FatalSignals[i], &handlers.previous[i], nullptr);
}

void KeepPathForSignalHandler(const std::filesystem::path& path) noexcept
{
    const std::string& text = path.native();
    // A path too long to keep leaves the mark behind a second request to end.
    const std::size_t size = text.size() < handlers.markPath.size() ? text.size() : 0;
    std::memcpy(handlers.markPath.data(), text.data(), size);
    handlers.markPath[size] = '\0';
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Has the crash report of the run that left `path` written from its log, which is still
// the earlier run's, then removes the mark. How that run ended; nothing when it closed.
std::optional<std::string> ReportEarlierRun(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    RunMark::Ending ending = RunMark::EndingOf(ReadFile(path));
    CrashReports::ReportEndedRun(Logger::GetCrashLog(false), ending.description, ending.stackTrace);
    std::filesystem::remove(path, error);
    return std::move(ending.description);
}

} // namespace

RunMark::Ending RunMark::EndingOf(std::string_view mark)
{
    const auto at = mark.starts_with(SignalLine) ? 0 : mark.find("\n" + std::string(SignalLine));
    if (at == std::string_view::npos)
        return {"The app ended without closing: it was killed, or the computer stopped.", std::nullopt};
    std::string_view rest = mark.substr(at == 0 ? SignalLine.size() : at + 1 + SignalLine.size());
    const int signal = std::atoi(std::string(rest.substr(0, rest.find('\n'))).c_str());
    std::string description = "Fatal signal " + std::to_string(signal) + " (" + ::strsignal(signal) + ")";
    std::string trace;
    rest = rest.find('\n') == std::string_view::npos ? std::string_view() : rest.substr(rest.find('\n') + 1);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        if (const auto frame = rest.substr(0, end); !frame.empty())
            trace += "   at " + std::string(frame) + "\n";
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return {std::move(description), trace.empty() ? std::nullopt : std::optional<std::string>(std::move(trace))};
}

void RunMark::Begin()
{
    MarkFile& mark = TheMarkFile();
    std::lock_guard lock(mark.mutex);
    try {
        const std::filesystem::path path = Runtime::StorageRoots::LocalFolder() / FILENAME;
        const std::optional<std::string> earlierEnding = ReportEarlierRun(path);
        // This run's log starts here, the earlier run's kept beside it: what this run
        // says of the earlier one is in its own log.
        Logger::ClearSavedLog();
        if (earlierEnding)
            Logger::WarnT(TAG, "The previous run ended without closing ({0}); its log is kept in {1}", *earlierEnding,
                          std::string(CrashReports::CRASH_LOG_FILENAME));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            throw std::system_error(errno, std::generic_category(), "cannot write " + path.string());
        const std::string started = "pid " + std::to_string(::getpid()) + "\n";
        WriteAll(fd, started.data(), started.size());
        mark.path = path;
        KeepPathForSignalHandler(path);
        handlers.markFd.store(fd);
        InstallHandlers();
    } catch (const std::exception& e) {
        Logger::WarnT(TAG, e, "This run leaves no mark; should it end without closing, the next start cannot report it");
    }
}

void RunMark::EndFromSignalHandler() noexcept
{
    if (const int fd = handlers.markFd.exchange(-1); fd >= 0) {
        if (handlers.markPath[0] != '\0')
            ::unlink(handlers.markPath.data());
        ::close(fd);
    }
}

void RunMark::End() noexcept
{
    MarkFile& mark = TheMarkFile();
    std::lock_guard lock(mark.mutex);
    if (mark.path.empty())
        return;
    RestoreHandlers();
    // Taken already when a fatal signal whose action goes on (an ignored one) came first.
    if (const int fd = handlers.markFd.exchange(-1); fd >= 0)
        ::close(fd);
    std::error_code error;
    std::filesystem::remove(mark.path, error);
    mark.path.clear();
}

} // namespace Veltrix::Core
