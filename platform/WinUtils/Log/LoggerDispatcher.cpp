/*
 * Keeps the crash-report fields (app name, version and recipient) in one mutex-guarded record
 * shared by the whole process, and builds reports from the file log. Every getter and setter goes
 * through Read and Write, which lock that record and copy the member out or in, so any thread sees
 * a whole value. CrashText puts device facts and the app fields before the log. Each device fact
 * goes through Fact, so a failing query leaves an empty value. EmailReport trims the log with
 * Tail, percent-encodes every mailto part and hands the result to the launcher.
 * SaveAndOpenCrashLog writes the full report on the pool and then opens the file.
 */
#include "platform/WinUtils/Log/LoggerDispatcher.h"

#include "platform/Core/ServiceSettings.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Storage/Folder.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/tasks/RunOnPool.h"

#include <QByteArray>

#include <mutex>

namespace Veltrix::WinUtils::Log {

namespace {

// Members are only touched while mutex is held; an empty emailAddress means no recipient was set.
struct Fields {
    std::mutex mutex;
    std::optional<std::string> appName;
    std::optional<std::string> appVersion;
    std::string emailAddress;
};

// A function-local static is constructed thread-safely on its first call, so it exists even for a
// setter called during another static's initialization.
Fields& TheFields()
{
    static Fields fields;
    return fields;
}

// The copy is taken under the lock, so the caller never keeps a reference into the shared record.
template <typename T>
T Read(T Fields::*member)
{
    auto& fields = TheFields();
    std::lock_guard lock(fields.mutex);
    return fields.*member;
}

template <typename T>
void Write(T Fields::*member, T value)
{
    auto& fields = TheFields();
    std::lock_guard lock(fields.mutex);
    fields.*member = std::move(value);
}

// A device fact for the report; a device manager that cannot answer yet (a crash early
// in start-up, before Initialize) leaves the fact out rather than losing the report.
template <typename Read>
std::optional<std::string> Fact(Read read)
{
    try {
        return read();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string CrashText(const std::string& log)
{
    std::string text;
    // A nullopt value leaves the label alone on its line; that happens for the two headings, for a
    // fact that threw and for an unset app field.
    const auto line = [&text](std::string_view label, const std::optional<std::string>& value) {
        text += label;
        text += value.value_or("");
        text += '\n';
    };
    line("=Auto Generated Technical Detail=", std::nullopt);
    line("DeviceManufactorer: ", Fact([] { return DeviceManager::Current()->DeviceManufacturer(); }));
    line("DeviceModel: ", Fact([] { return DeviceManager::Current()->DeviceModel(); }));
    line("DeviceOSVer: ", Fact([] { return DeviceManager::Current()->OSVersion().ToString(); }));
    line("AppName: ", LoggerDispatcher::AppName());
    line("AppVersion: ", LoggerDispatcher::AppVersion());
    line("Stack Trace:", std::nullopt);
    text += log;
    return text;
}

// The last part of the log, from a line start, when it is longer than maxBytes.
std::string Tail(const std::string& log, size_t maxBytes)
{
    if (log.size() <= maxBytes)
        return log;
    // Example: with a 100-byte log and maxBytes 40, the search starts at 60. A newline at 70 keeps
    // bytes 71 to 99. With no newline after 60, the cut stays mid-line at 60.
    size_t start = log.size() - maxBytes;
    const size_t lineStart = log.find('\n', start);
    start = lineStart == std::string::npos ? start : lineStart + 1;
    return "[...]\n" + log.substr(start);
}

std::string Encoded(std::string_view text, const QByteArray& keep = {})
{
    // Every byte other than letters, digits, '-', '.', '_', '~' and those in keep becomes %XX. So
    // '&', '=' and newlines in the body cannot start new mailto fields.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size())).toPercentEncoding(keep).toStdString();
}

} // namespace

std::optional<std::string> LoggerDispatcher::AppName() { return Read(&Fields::appName); }

void LoggerDispatcher::SetAppName(std::optional<std::string> appName) { Write(&Fields::appName, std::move(appName)); }

std::optional<std::string> LoggerDispatcher::AppVersion() { return Read(&Fields::appVersion); }

void LoggerDispatcher::SetAppVersion(std::optional<std::string> appVersion) { Write(&Fields::appVersion, std::move(appVersion)); }

std::string LoggerDispatcher::EmailAddress()
{
    std::string address = Read(&Fields::emailAddress);
    // The service setting is read on each call while no address is stored.
    return address.empty() ? Core::ServiceSettings::Get(Core::ServiceSettings::CrashReportEmailAddressKey) : address;
}

void LoggerDispatcher::SetEmailAddress(std::string emailAddress) { Write(&Fields::emailAddress, std::move(emailAddress)); }

std::string LoggerDispatcher::GetCrashLog(bool autogenerateTechnicalDetails)
{
    const std::string log = FileLogger::ReadLog();
    return autogenerateTechnicalDetails ? CrashText(log) : log;
}

void LoggerDispatcher::EmailReport(const std::optional<std::string>& userComments, const std::optional<std::string>& /*subject*/)
{
    const std::string comments = userComments && !userComments->empty() ? *userComments : std::string(emailDefaultUserComments);
    // The log is trimmed before CrashText adds the device and app lines, so those lines are never
    // cut.
    const std::string body = "User Comments:\n" + comments + "\n" + CrashText(Tail(FileLogger::ReadLog(), MaxMailLogBytes));
    const std::string address = "mailto:" + Encoded(EmailAddress(), "@") + "?subject=" + Encoded(emailSubject)
                                + "&body=" + Encoded(body);
    // A failed launch is only logged; the caller gets no result.
    if (!Launcher::LaunchUri(address))
        Logger::WarnT(Tag, "The mail composer could not be opened for the crash report");
}

QCoro::Task<> LoggerDispatcher::SaveAndOpenCrashLog()
{
    // Creating the file, reading the log and writing run on a pool thread. The coroutine resumes
    // with the file's path and only then launches it.
    const std::string path = co_await Runtime::RunOnPool([] {
        // The local folder itself, not through the storage manager.
        Storage::Folder localFolder(Runtime::StorageRoots::LocalFolder());
        // GenerateUniqueName keeps any earlier report from being overwritten.
        const auto file = localFolder.CreateFile("CrashReport.txt", Storage::CreationCollisionOption::GenerateUniqueName, {});
        const auto stream = file->Open(Storage::FileAccess::ReadAndWrite, {});
        const std::string text = GetCrashLog(true);
        stream->Write(text.data(), text.size());
        return file->Path();
    });
    if (!Launcher::LaunchFile(path))
        Logger::WarnT(Tag, "The crash report {0} could not be opened", path);
}

} // namespace Veltrix::WinUtils::Log
