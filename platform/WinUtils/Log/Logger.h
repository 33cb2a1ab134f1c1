#pragma once

#include "runtime/Format.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::WinUtils::Log {

// The app's one diagnostic log: lines at or above Level() are appended to
// "VxNativeLog.txt" in the local folder (FileLogger), one line each:
//
//   ERROR 2024-05-01 12:00:00.123 (t4711)  (1234/567)  -- #Tag -- message <type: what
//      at Some::Function() in /path/File.cpp:12
//      at ...>
//
// the level, the local time, the id of the calling thread, the memory figures of the
// process, the tag when there is one, the message, and the exception when there is one.
// An ERROR line, a fault of the program, carries the exception's stack trace on the lines
// that follow (Runtime::StackTrace): where it was thrown for our own exception kinds
// (Runtime::ExceptionTrace), else where it was logged. Lines logged on the UI thread show
// the trace's frames as module offsets (StackTrace::ToAddressString): naming them reads the
// program's debug information, which the UI thread cannot wait for; lines of other threads
// name them. A line of a lower level tells an expected condition (no connection, a full
// disk): it stays one line, the exception's type and message without a trace.
// A message with arguments is a "{0}"-style template (Runtime::Format); one without is
// written as it is, braces and all.
//
// Warnings and errors also go to stderr, whatever Level() is: the log file may hold errors
// only, but a terminal and the desktop's journal hear of every warning, in the same format.
//
// A line that goes nowhere costs one comparison: the writers are inline templates that
// test the level before they touch their arguments. Logging never throws: a line that cannot
// be written is dropped (the failure is reported once on stderr, as a WARN line in this
// format), and a template that does not match its arguments is written unformatted with a
// note.
//
// Any thread. Lines are formatted without a lock and written whole under FileLogger's.
class Logger {
public:
    enum class LogLevel : int32_t {
        VERBOSE = 0,
        DEBUG = 1,
        INFO = 2,
        WARN = 3,
        ERROR = 4,
    };

    // The exception of a line: a reference to a caught exception or an exception_ptr.
    // Holds only a pointer; use it within the call.
    class ExceptionArg {
    public:
        ExceptionArg(const std::exception& e) : m_exception(&e) {}
        ExceptionArg(const std::exception_ptr& e) : m_pointer(&e) {}
        // "<type>: <what>", with nested exceptions after " ---> ", then the stack trace.
        std::string Text() const;
        // The same without the stack trace.
        std::string Summary() const;

    private:
        const std::exception* m_exception = nullptr;
        const std::exception_ptr* m_pointer = nullptr;
    };

    Logger() = delete;

    // The lowest level written: VERBOSE in a development build, otherwise ERROR.
    static LogLevel Level() noexcept { return s_level.load(std::memory_order_relaxed); }
    static void SetLevel(LogLevel level) noexcept { s_level.store(level, std::memory_order_relaxed); }

    static bool VerboseEnabled() noexcept { return Level() <= LogLevel::VERBOSE; }
    static bool DebugEnabled() noexcept { return Level() <= LogLevel::DEBUG; }
    static bool InfoEnabled() noexcept { return Level() <= LogLevel::INFO; }
    static bool WarnEnabled() noexcept { return Level() <= LogLevel::WARN; }
    static bool ErrorEnabled() noexcept { return Level() <= LogLevel::ERROR; }
    // Whether a line at `level` is written anywhere: into the file at or above Level(),
    // and on stderr when it is a warning or an error.
    static bool Writes(LogLevel level) noexcept { return level >= Level() || level >= LogLevel::WARN; }

    // The level's name as lines print it ("ERROR").
    static std::string_view LevelName(LogLevel level) noexcept;

    // Whether lines logged on the UI thread name their traces' frames too (off unless
    // set): the crash report sets it, since the process ends anyway and people read it.
    static void SetSymbolsOnUiThread(bool on) noexcept;

    // The app's name and version for crash reports (LoggerDispatcher).
    static void Initialize(std::optional<std::string> appName, std::optional<std::string> appVersion);
    // The crash-report recipient (LoggerDispatcher).
    static void SetEmailAddress(std::string emailAddress);

    // The writers, one family per level: X(message[, args...]), X(e, message[, args...]),
    // XT(tag, message[, args...]), XT(tag, e, message[, args...]).
#define VELTRIX_LOGGER_WRITERS(X, LEVEL)                                                                   \
    template <typename... Args>                                                                            \
    static void X(std::string_view message, const Args&... args)                                           \
    {                                                                                                      \
        if (Writes(LogLevel::LEVEL))                                                                       \
            Write(LogLevel::LEVEL, std::nullopt, nullptr, message, args...);                               \
    }                                                                                                      \
    template <typename... Args>                                                                            \
    static void X(const ExceptionArg& e, std::string_view message, const Args&... args)                    \
    {                                                                                                      \
        if (Writes(LogLevel::LEVEL))                                                                       \
            Write(LogLevel::LEVEL, std::nullopt, &e, message, args...);                                    \
    }                                                                                                      \
    template <typename... Args>                                                                            \
    static void X##T(std::string_view tag, std::string_view message, const Args&... args)                  \
    {                                                                                                      \
        if (Writes(LogLevel::LEVEL))                                                                       \
            Write(LogLevel::LEVEL, tag, nullptr, message, args...);                                        \
    }                                                                                                      \
    template <typename... Args>                                                                            \
    static void X##T(std::string_view tag, const ExceptionArg& e, std::string_view message, const Args&... args) \
    {                                                                                                      \
        if (Writes(LogLevel::LEVEL))                                                                       \
            Write(LogLevel::LEVEL, tag, &e, message, args...);                                             \
    }

    VELTRIX_LOGGER_WRITERS(Verbose, VERBOSE)
    VELTRIX_LOGGER_WRITERS(Debug, DEBUG)
    VELTRIX_LOGGER_WRITERS(Info, INFO)
    VELTRIX_LOGGER_WRITERS(Warn, WARN)
    VELTRIX_LOGGER_WRITERS(Error, ERROR)
#undef VELTRIX_LOGGER_WRITERS

    // The writers at a level chosen as the program runs (information or a warning, say):
    // At(level, tag, message[, args...]), At(level, tag, e, message[, args...]).
    template <typename... Args>
    static void At(LogLevel level, std::string_view tag, std::string_view message, const Args&... args)
    {
        if (Writes(level))
            Write(level, tag, nullptr, message, args...);
    }
    template <typename... Args>
    static void At(LogLevel level, std::string_view tag, const ExceptionArg& e, std::string_view message, const Args&... args)
    {
        if (Writes(level))
            Write(level, tag, &e, message, args...);
    }

    // Formats and writes one line: into the file when level is at or above Level(), and on
    // stderr when it is a warning or an error. args null: the format is written as it is; otherwise it is
    // a template over args. Never throws.
    static void Log(LogLevel level, std::optional<std::string_view> tag, std::string_view format,
                    const ExceptionArg* e = nullptr, const std::vector<std::string>* args = nullptr) noexcept;
    // Writes one line in the log's format on stderr alone, whatever Level() is: for the log
    // writer's own failures, which the file cannot hold. Never throws.
    static void LogToStderr(LogLevel level, std::string_view tag, std::string_view message) noexcept;

    // LoggerDispatcher::GetCrashLog.
    static std::string GetCrashLog(bool autogenerateTechnicalDetails);
    // FileLogger::BeginRun: the app empties the log once at every start.
    static void ClearSavedLog() noexcept;
    // FileLogger::Stop: when the app closes.
    static void Cleanup() noexcept;
    // LoggerDispatcher::EmailReport.
    static void DispatchEmail();
    // LoggerDispatcher::SaveAndOpenCrashLog, not awaited.
    static void OpenCrashLog();

private:
    static void FormatLine(std::string& line, LogLevel level, std::optional<std::string_view> tag, std::string_view format,
                           const ExceptionArg* e, const std::vector<std::string>* args);

    template <typename... Args>
    static void Write(LogLevel level, std::optional<std::string_view> tag, const ExceptionArg* e, std::string_view format,
                      const Args&... args) noexcept
    {
        if constexpr (sizeof...(Args) == 0) {
            Log(level, tag, format, e, nullptr);
        } else {
            std::vector<std::string> texts;
            try {
                texts = {Runtime::ToText(args)...};
            } catch (...) {
                return; // out of memory for the arguments: the line is lost, the caller goes on
            }
            Log(level, tag, format, e, &texts);
        }
    }

    static std::atomic<LogLevel> s_level;
};

} // namespace Veltrix::WinUtils::Log
