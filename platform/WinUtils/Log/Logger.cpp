#include "platform/WinUtils/Log/Logger.h"

#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/LoggerDispatcher.h"
#include "platform/WinUtils/WinUtilsBuildConfig.h"
#include "runtime/diagnostics/ExceptionTrace.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"

#include <cxxabi.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <utility>

namespace Veltrix::WinUtils::Log {

constinit std::atomic<Logger::LogLevel> Logger::s_level {
    WinUtilsBuildConfig::IsProdOrDevel() ? Logger::LogLevel::VERBOSE : Logger::LogLevel::ERROR};

namespace {

constexpr size_t LineCapacity = 1000;

// Set on a thread once its line buffer is gone. A thread's other thread-local objects
// may log as the thread ends (FFmpeg's route writes a line the thread left unfinished),
// after the buffer was destroyed: such a line is built in a buffer of its own. A plain
// flag, which no destructor ends, stays readable until the thread is gone.
thread_local bool t_lineBufferGone = false;

// One buffer per thread, kept between lines: a line allocates nothing once the buffer has
// grown to the longest line the thread wrote.
struct LineBuffer {
    std::string text;

    LineBuffer() = default;
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;
    ~LineBuffer() { t_lineBufferGone = true; }
};

std::string& ThreadLineBuffer()
{
    static thread_local LineBuffer buffer;
    return buffer.text;
}

std::string TypeName(const std::type_info& type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // std::throw_with_nested throws a library type wrapping the one the code named.
    constexpr std::string_view nested = "std::_Nested_exception<";
    if (name.starts_with(nested) && name.ends_with('>'))
        name = name.substr(nested.size(), name.size() - nested.size() - 1);
    return name;
}

// One exception of a chain: its text and, for our own kinds, where it was thrown.
struct ChainLink {
    std::string text;
    Runtime::StackTrace trace;
};

// The exception and each nested (inner) one after it.
void CollectChain(const std::exception& e, std::vector<ChainLink>& chain)
{
    const auto* thrown = dynamic_cast<const Runtime::ExceptionTrace*>(&e);
    chain.push_back({TypeName(typeid(e)) + ": " + e.what(), thrown ? thrown->ThrowTrace() : Runtime::StackTrace()});
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        CollectChain(inner, chain);
    } catch (...) {
        chain.push_back({"unknown exception", {}});
    }
}

std::atomic<bool> symbolsOnUiThread {false};

// Whether this thread's lines name the functions of their traces: never on the UI thread
// (unless a crash report asked for them), which cannot wait while the debug information
// is read.
bool SymbolsHere() { return symbolsOnUiThread.load(std::memory_order_relaxed) || !Runtime::IsUiThread(); }

std::string TraceText(const Runtime::StackTrace& trace, bool symbols, std::initializer_list<std::string_view> hidden = {})
{
    return symbols ? trace.ToString(hidden) : trace.ToAddressString();
}

// The stack of the code that logs, without the logger's own frames (with symbols).
std::string LoggingTrace(const Runtime::StackTrace& here, bool symbols)
{
    return "   --- logged from ---\n" + TraceText(here, symbols, {"Veltrix::WinUtils::Log::Logger::"});
}

// "<type>: <what>", each nested exception after " ---> ".
std::string ChainText(const std::vector<ChainLink>& chain)
{
    std::string text;
    for (const ChainLink& link : chain) {
        if (!text.empty())
            text += " ---> ";
        text += link.text;
    }
    return text;
}

// ChainText, then the stack traces as the exceptions carry them, innermost first, each on
// lines of its own. An exception that carries none (a std:: or library one) shows the
// stack of the code that logs it instead.
std::string Describe(const std::vector<ChainLink>& chain, const Runtime::StackTrace& here, bool symbols)
{
    std::string text = ChainText(chain);
    bool traced = false;
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        const std::string trace = TraceText(link->trace, symbols);
        if (trace.empty())
            continue;
        if (traced)
            text += "\n   --- End of inner exception stack trace ---";
        text += '\n' + trace;
        traced = true;
    }
    if (!traced)
        text += '\n' + LoggingTrace(here, symbols);
    return text;
}

std::string Describe(const std::exception& e, const Runtime::StackTrace& here, bool symbols)
{
    std::vector<ChainLink> chain;
    CollectChain(e, chain);
    return Describe(chain, here, symbols);
}

std::string ChainText(const std::exception& e)
{
    std::vector<ChainLink> chain;
    CollectChain(e, chain);
    return ChainText(chain);
}

// The calling thread's kernel id, as tools such as top and gdb show it.
pid_t ThreadId()
{
    static thread_local const pid_t id = ::gettid();
    return id;
}

// The device manager's memory figures: what the app may use and what it uses now. A
// manager that cannot answer leaves them at 0.
std::pair<uint64_t, uint64_t> MemoryFigures()
{
    try {
        const auto device = DeviceManager::Current();
        return {device->AppTotalMemoryUsage(), device->AppCurrentMemoryUsage()};
    } catch (const std::exception&) {
        return {0, 0};
    }
}

void AppendTime(std::string& line)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    ::localtime_r(&seconds, &local);
    char text[40];
    const int n = std::snprintf(text, sizeof text, " %04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
    line.append(text, static_cast<size_t>(n));
}

// The message; a template that does not match its arguments is written as it is, with
// the error and the arguments, so the line is not lost.
void AppendMessage(std::string& line, std::string_view format, const std::vector<std::string>* args)
{
    if (!args) {
        line += format;
        return;
    }
    try {
        line += Runtime::FormatList(format, *args);
    } catch (const std::exception& e) {
        line += format;
        line += " [format error: ";
        line += e.what();
        line += "; arguments:";
        for (const auto& arg : *args)
            line += " '" + arg + "'";
        line += ']';
    }
}

// `describe` of the exception an ExceptionArg holds, by reference or by pointer; `unknown`
// for one that is no std::exception, and nothing when it holds none.
template <typename Describe, typename Unknown>
std::string DescribeHeld(const std::exception* exception, const std::exception_ptr* pointer, Describe describe, Unknown unknown)
{
    if (exception)
        return describe(*exception);
    if (!pointer || !*pointer)
        return {};
    try {
        std::rethrow_exception(*pointer);
    } catch (const std::exception& e) {
        return describe(e);
    } catch (...) {
        return unknown();
    }
}

} // namespace

std::string Logger::ExceptionArg::Text() const
{
    // Taken here, in a member of the logger, so that the logger's frames can be told
    // from the caller's by name.
    const Runtime::StackTrace here = Runtime::StackTrace::Capture();
    const bool symbols = SymbolsHere();
    return DescribeHeld(
        m_exception, m_pointer, [&](const std::exception& e) { return Describe(e, here, symbols); },
        [&] { return "unknown exception\n" + LoggingTrace(here, symbols); });
}

std::string Logger::ExceptionArg::Summary() const
{
    return DescribeHeld(
        m_exception, m_pointer, [](const std::exception& e) { return ChainText(e); }, [] { return std::string("unknown exception"); });
}

void Logger::SetSymbolsOnUiThread(bool on) noexcept { symbolsOnUiThread.store(on, std::memory_order_relaxed); }

std::string_view Logger::LevelName(LogLevel level) noexcept
{
    switch (level) {
    case LogLevel::VERBOSE: return "VERBOSE";
    case LogLevel::DEBUG: return "DEBUG";
    case LogLevel::INFO: return "INFO";
    case LogLevel::WARN: return "WARN";
    case LogLevel::ERROR: return "ERROR";
    }
    return "UNKNOWN";
}

void Logger::Initialize(std::optional<std::string> appName, std::optional<std::string> appVersion)
{
    LoggerDispatcher::SetAppName(std::move(appName));
    LoggerDispatcher::SetAppVersion(std::move(appVersion));
}

void Logger::SetEmailAddress(std::string emailAddress) { LoggerDispatcher::SetEmailAddress(std::move(emailAddress)); }

// The line without its line break, into `line`: the level, the time, the thread, the
// memory figures, the tag, the message and the exception (its stack trace only on an ERROR
// line: a warning or less tells an expected condition, which one line says).
void Logger::FormatLine(std::string& line, LogLevel level, std::optional<std::string_view> tag, std::string_view format,
                        const ExceptionArg* e, const std::vector<std::string>* args)
{
    line.clear();
    line.reserve(LineCapacity);
    line += LevelName(level);
    AppendTime(line);
    line += " (t";
    line += std::to_string(ThreadId());
    line += ") ";
    const auto [total, current] = MemoryFigures();
    line += " (";
    line += std::to_string(total);
    line += '/';
    line += std::to_string(current);
    line += ") ";
    line += " -- ";
    if (tag) {
        line += '#';
        line += *tag;
        line += " -- ";
    }
    AppendMessage(line, format, args);
    if (e) {
        line += " <";
        line += level == LogLevel::ERROR ? e->Text() : e->Summary();
        line += '>';
    }
}

void Logger::Log(LogLevel level, std::optional<std::string_view> tag, std::string_view format, const ExceptionArg* e,
                 const std::vector<std::string>* args) noexcept
{
    if (!Writes(level))
        return;
    try {
        std::string lateLine;
        std::string& line = t_lineBufferGone ? lateLine : ThreadLineBuffer();
        FormatLine(line, level, tag, format, e, args);
        if (level >= Level())
            FileLogger::Log(line, level == LogLevel::ERROR);
        // Warnings and errors also reach a terminal and the desktop's journal.
        if (level >= LogLevel::WARN) {
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
    } catch (...) {
        // Out of memory while building the line: the line is lost, the caller goes on.
    }
}

void Logger::LogToStderr(LogLevel level, std::string_view tag, std::string_view message) noexcept
{
    try {
        // A buffer of its own: the log writer reports its failures here in the middle of
        // writing a line that this thread's buffer holds.
        std::string line;
        FormatLine(line, level, tag, message, nullptr, nullptr);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
    } catch (...) {
        // Out of memory while building the line: the line is lost.
    }
}

std::string Logger::GetCrashLog(bool autogenerateTechnicalDetails)
{
    return LoggerDispatcher::GetCrashLog(autogenerateTechnicalDetails);
}

void Logger::ClearSavedLog() noexcept { FileLogger::BeginRun(); }

void Logger::Cleanup() noexcept { FileLogger::Stop(); }

void Logger::DispatchEmail() { LoggerDispatcher::EmailReport(); }

void Logger::OpenCrashLog() { Runtime::Forget(LoggerDispatcher::SaveAndOpenCrashLog()); }

} // namespace Veltrix::WinUtils::Log
