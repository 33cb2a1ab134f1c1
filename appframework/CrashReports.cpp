#include "appframework/CrashReports.h"

#include "appframework/RunMark.h"
#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/diagnostics/ExceptionTrace.h"
#include "runtime/diagnostics/StackTrace.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/UnhandledException.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace Veltrix::Core {

using WinUtils::Log::Logger;

namespace {

constexpr const char* CrashedKey = "applicationCrashed";
constexpr const char* LastExceptionKey = "lastExceptionInfo";
constexpr const char* NullExceptionSummary = "Unhandled exception was null.";
constexpr const char* SaveFailedMessage = "Exception when trying to log the unhandled exception and save the log file.";

// The byte length of the first `chars` UTF-8 characters of `text` (all of it when shorter).
// A continuation byte belongs to the character before it, so a cut lands only before a
// lead byte, also in text that is not valid UTF-8.
std::size_t Utf8Prefix(std::string_view text, std::size_t chars)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (!continuation && seen++ == chars)
            return i;
    }
    return text.size();
}

std::string CutChars(std::string text, std::size_t chars)
{
    text.resize(Utf8Prefix(text, chars));
    return text;
}

// The exception a report is about: the inner one of a nested exception.
std::exception_ptr Innermost(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const std::nested_exception& nested) {
        if (nested.nested_ptr())
            return nested.nested_ptr();
    } catch (...) {
    }
    return exception;
}

void StoreSummary(const std::string& summary) noexcept
{
    try {
        WinUtils::Storage::IsolatedStorageProperty<std::string>(LastExceptionKey, std::string()).SetValue(summary);
    } catch (...) {
        // The process is ending; the log already holds the failure.
    }
}

void MarkCrashed() noexcept
{
    try {
        CrashReports::SetApplicationCrashed(true);
    } catch (const std::exception& e) {
        Logger::ErrorT(CrashReports::TAG, e, "Could not store the crash mark");
    } catch (...) {
        Logger::ErrorT(CrashReports::TAG, "Could not store the crash mark");
    }
}

// Keeps the crash log's newest MaxCrashLogBytes, cut after a line break where one is near.
std::string NewestPart(std::string text)
{
    if (text.size() <= CrashReports::MaxCrashLogBytes)
        return text;
    std::size_t start = text.size() - CrashReports::MaxCrashLogBytes;
    if (const auto lineEnd = text.find('\n', start); lineEnd != std::string::npos)
        start = lineEnd + 1;
    return text.substr(start);
}

// Where the exception was thrown when it is one of ours (they keep that stack), else the
// stack of the handler's caller. Empty when even that fails.
std::string TraceOf(std::exception_ptr exception) noexcept
{
    try {
        if (exception) {
            try {
                std::rethrow_exception(Innermost(exception));
            } catch (const Runtime::ExceptionTrace& traced) {
                if (!traced.ThrowTrace().Empty())
                    return traced.ThrowTrace().ToString() + "\n";
            } catch (...) {
            }
        }
        // Leaves out this function and ReportAndAbort.
        return Runtime::StackTrace::Capture(2).ToString() + "\n";
    } catch (...) {
        return {};
    }
}

// Held by the thread that writes the report, until the process ends.
std::mutex reportMutex;
thread_local bool reportingOnThisThread = false;

// Ends the process when the report has not ended it after CrashReports::ReportDeadline.
// The failing code's frames were never unwound, so the locks it held are still held: a
// report that needs one of them (the settings store's, say) would wait for ever.
void StartWatchdog() noexcept
{
    try {
        std::thread([] {
            std::this_thread::sleep_for(CrashReports::ReportDeadline);
            static constexpr char Message[] = "The crash report did not finish in time; the app ends without it.\n";
            [[maybe_unused]] const auto written = ::write(STDERR_FILENO, Message, sizeof Message - 1);
            std::abort();
        }).detach();
    } catch (...) {
        // No thread to watch with: the report runs unwatched.
    }
}

[[noreturn]] void ReportAndAbort(std::exception_ptr exception) noexcept
{
    // A failure inside the report ends the process at once. A failure on another thread
    // meanwhile waits here: the report under way ends the process when it is written
    // (ending it now would lose that report).
    if (!reportingOnThisThread) {
        reportingOnThisThread = true;
        reportMutex.lock();
        StartWatchdog();
        const std::string trace = TraceOf(exception);
        CrashReports::OnUnhandledException(exception, trace.empty() ? std::nullopt : std::optional<std::string>(trace));
    }
    std::abort();
}

void OnTerminate() noexcept { ReportAndAbort(std::current_exception()); }

} // namespace

void CrashReports::OnUnhandledException(std::exception_ptr exception, const std::optional<std::string>& stackTrace) noexcept
{
    // The process is ending: the report's trace may take the time to name its frames.
    Logger::SetSymbolsOnUiThread(true);
    MarkCrashed();
    if (exception)
        exception = Innermost(exception);
    std::string message;
    try {
        if (exception) {
            message = Runtime::DescribeException(exception);
            Logger::ErrorT(TAG, exception, "{0}", message);
        } else {
            Logger::ErrorT(TAG, "There was an unhandled exception but the exception object is null.");
        }
        SaveCrashReport();
    } catch (const std::exception& e) {
        Logger::ErrorT(TAG, e, SaveFailedMessage);
        try {
            SaveCrashReport();
        } catch (...) {
        }
    } catch (...) {
        Logger::ErrorT(TAG, SaveFailedMessage);
        try {
            SaveCrashReport();
        } catch (...) {
        }
    }
    Logger::Cleanup();
    try {
        StoreSummary(exception ? ExceptionSummary(message, stackTrace) : std::string(NullExceptionSummary));
    } catch (...) {
        StoreSummary(NullExceptionSummary);
    }
    Logger::SetSymbolsOnUiThread(false);
    // This run is reported: the next start must not report it again as one that ended
    // without closing.
    RunMark::End();
}

void CrashReports::SaveCrashReport() { AppendToCrashLog(Logger::GetCrashLog(false)); }

void CrashReports::ReportEndedRun(const std::string& log, std::string_view ending, const std::optional<std::string>& stackTrace) noexcept
{
    MarkCrashed();
    try {
        AppendToCrashLog(log + "\n" + std::string(ending) + "\n" + stackTrace.value_or(std::string()));
    } catch (const std::exception& e) {
        Logger::ErrorT(TAG, e, "Could not save the crash log of the earlier run");
    }
    try {
        StoreSummary(ExceptionSummary(ending, stackTrace));
    } catch (...) {
        // Out of memory for the summary: the crash log holds it.
    }
}

void CrashReports::AppendToCrashLog(const std::string& log)
{
    const std::filesystem::path path = Runtime::StorageRoots::LocalFolder() / CRASH_LOG_FILENAME;
    std::string text;
    if (std::filesystem::exists(path)) {
        std::ifstream existing(path, std::ios::binary);
        if (!existing)
            throw std::runtime_error("Cannot read " + path.string());
        text.assign(std::istreambuf_iterator<char>(existing), std::istreambuf_iterator<char>());
    }
    text += log;
    // A crash or a power cut while writing keeps the old file whole.
    Veltrix::Utils::FileUtils::ReplaceFileContents(path, NewestPart(std::move(text)));
}

bool CrashReports::ApplicationCrashed() { return WinUtils::Storage::IsolatedStorageProperty<bool>(CrashedKey, false).Value(); }

void CrashReports::SetApplicationCrashed(bool value)
{
    WinUtils::Storage::IsolatedStorageProperty<bool>(CrashedKey, false).SetValue(value);
}

std::string CrashReports::LastExceptionInfo()
{
    return WinUtils::Storage::IsolatedStorageProperty<std::string>(LastExceptionKey, std::string()).Value();
}

std::string CrashReports::ExceptionSummary(std::string_view message, const std::optional<std::string>& stackTrace)
{
    std::string summary = CutChars(std::string(message) + "\n", SummaryMessageChars);
    if (stackTrace) {
        const std::string& trace = *stackTrace;
        const auto first = trace.find("at ");
        const auto lineEnd = first == std::string::npos ? std::string::npos : trace.find('\n', first);
        if (lineEnd != std::string::npos) {
            summary += trace.substr(first, lineEnd - first);
            summary += "\n...\n";
            summary += trace.substr(trace.rfind("at "));
        }
    }
    return CutChars(std::move(summary), SummaryChars);
}

void CrashReports::InstallHandler()
{
    Runtime::SetUnhandledExceptionHandler([](std::exception_ptr exception) { ReportAndAbort(exception); });
    std::set_terminate(OnTerminate);
}

} // namespace Veltrix::Core
