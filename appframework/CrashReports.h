#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Core {

// Records an unhandled exception before the process ends: marks the crash in the stored
// settings, logs the exception, appends the run's log to "crash_log.txt" in the local
// folder (keeping the file's newest MaxCrashLogBytes), stops the file logger and stores a
// short summary of the exception. A run that ended without that report (a fatal signal, a
// kill) is reported the same way by the next start (RunMark).
//
// The handler runs on the thread that reports the failure (the UI thread for failures
// reported through Runtime::ReportUnhandledException) while the process is ending. Nothing
// it does throws out of it.
class CrashReports {
public:
    static constexpr std::string_view TAG = "CrashReports";
    static constexpr const char* CRASH_LOG_FILENAME = "crash_log.txt";
    static constexpr std::size_t MaxCrashLogBytes = 1024 * 1024;
    static constexpr std::size_t SummaryMessageChars = 150;
    static constexpr std::size_t SummaryChars = 300;
    // The longest the report of an uncaught failure may take before the process ends
    // without it (it may need a lock the failing code still holds).
    static constexpr std::chrono::seconds ReportDeadline {5};

    CrashReports() = delete;

    // Writes the report of `exception` (null: a report that says so). `stackTrace`: the
    // stack of the failure as "   at ..." lines; none leaves the trace out of the summary.
    static void OnUnhandledException(std::exception_ptr exception, const std::optional<std::string>& stackTrace = std::nullopt) noexcept;
    // Appends the log of this run to the crash-log file. Throws when it cannot be written.
    static void SaveCrashReport();
    // Writes the report of an earlier run that ended without closing (RunMark): its log
    // and how it ended to the crash-log file, the crash mark and the summary of `ending`
    // and `stackTrace` (as ExceptionSummary makes it). Nothing it does throws out of it.
    static void ReportEndedRun(const std::string& log, std::string_view ending, const std::optional<std::string>& stackTrace) noexcept;

    // The stored crash mark ("applicationCrashed").
    static bool ApplicationCrashed();
    static void SetApplicationCrashed(bool value);
    // The stored summary of the latest crash ("lastExceptionInfo").
    static std::string LastExceptionInfo();

    // The summary: the message and a line break, cut to SummaryMessageChars characters;
    // then, when the trace has an "at " line that ends in a line break, that line, "\n...\n"
    // and the trace from its last "at " to its end; all cut to SummaryChars characters.
    // Characters are UTF-8 code points: a cut never splits one.
    static std::string ExceptionSummary(std::string_view message, const std::optional<std::string>& stackTrace);

    // Makes OnUnhandledException the end of every failure nobody caught: the runtime's
    // unhandled-exception handler and std::terminate write the report, then the process
    // aborts; a report that has not ended after ReportDeadline ends the process without
    // it. Call once at start-up, on the UI thread.
    static void InstallHandler();

private:
    // Appends `log` to the crash-log file, keeping its newest MaxCrashLogBytes. Throws
    // when it cannot be written.
    static void AppendToCrashLog(const std::string& log);
};

} // namespace Veltrix::Core
