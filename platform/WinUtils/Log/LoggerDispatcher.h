#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::WinUtils::Log {

// Crash reports built from the log: the text, a mail to the crash-report recipient, and
// a saved report opened with the desktop's text viewer. The fields are set by the app
// (Logger::Initialize, Logger::SetEmailAddress) and read here; any thread.
class LoggerDispatcher {
public:
    static constexpr std::string_view Tag = "LoggerDispatcher";
    static constexpr std::string_view emailDefaultUserComments = "<Add any extra detail you'd like to here>";
    static constexpr std::string_view emailSubject = "Windows Phone Crash report";
    // A mail address is handed to the mail program on its command line, which the system
    // limits (128 KiB per argument): a longer log is cut to its last part.
    static constexpr size_t MaxMailLogBytes = 32 * 1024;

    LoggerDispatcher() = delete;

    static std::optional<std::string> AppName();
    static void SetAppName(std::optional<std::string> appName);
    static std::optional<std::string> AppVersion();
    static void SetAppVersion(std::optional<std::string> appVersion);
    // The crash-report recipient: the one set last (the grid's), else the default of the
    // service settings (Core::ServiceSettings::CrashReportEmailAddressKey). Setting the
    // empty text goes back to the default.
    static std::string EmailAddress();
    static void SetEmailAddress(std::string emailAddress);

    // The log (FileLogger::ReadLog, which stops the writer); with the technical details,
    // the device and app lines first.
    static std::string GetCrashLog(bool autogenerateTechnicalDetails);

    // Opens the desktop's mail composer on a crash report to EmailAddress(): the user's
    // comments (the default text when none are given) and GetCrashLog(true). The subject
    // is always emailSubject. Every part of the address is percent-encoded, so nothing in
    // the log can add fields to the mail. UI thread or any (see Launcher).
    static void EmailReport(const std::optional<std::string>& userComments = std::nullopt,
                            const std::optional<std::string>& subject = std::nullopt);

    // Writes GetCrashLog(true) to a new "CrashReport.txt" in the local folder ("CrashReport
    // (2).txt" when that is taken) and opens it with its default application.
    static QCoro::Task<> SaveAndOpenCrashLog();
};

} // namespace Veltrix::WinUtils::Log
