#include "appframework/DataFolderCheck.h"

#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Log/QtMessageRouter.h"
#include "runtime/notifications/DBusToastNotifier.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Veltrix::Core {

namespace fs = std::filesystem;

namespace {

// Writes a block to a new file in the folder and removes it; throws why that failed. An
// empty file takes no space: only written bytes show a disk that is full.
void WriteProbe(const fs::path& folder)
{
    std::string path = (folder / ".write-check-XXXXXX").string();
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(folder.string() + ": " + std::strerror(errno));
    const std::string block(DataFolderCheck::ProbeBytes, '\0');
    const ssize_t count = ::write(fd, block.data(), block.size());
    // A short write is a disk that filled up meanwhile.
    int error = count < 0 ? errno : ENOSPC;
    bool written = count == static_cast<ssize_t>(block.size());
    if (written && ::fsync(fd) != 0) {
        written = false;
        error = errno;
    }
    ::close(fd);
    ::unlink(path.c_str());
    if (!written)
        throw std::runtime_error(folder.string() + ": " + std::strerror(error));
}

std::string UserMessage(const std::string& reason)
{
    std::string folder;
    try {
        folder = Runtime::StorageRoots::AppDataFolder().string();
    } catch (const std::exception&) {
        folder = "(unknown)";
    }
    return "Mimblet cannot start: its data folder " + folder + " cannot be written (" + reason
           + "). Make the folder writable or free some space, then start Mimblet again.";
}

} // namespace

std::optional<std::string> DataFolderCheck::Problem()
{
    try {
        Runtime::StorageRoots::RestrictFolders();
        for (const fs::path& folder : {Runtime::StorageRoots::AppDataFolder(), Runtime::StorageRoots::LocalFolder(),
                                       Runtime::StorageRoots::TemporaryFolder(), Runtime::StorageRoots::RoamingFolder()})
            WriteProbe(folder);
        Runtime::SettingsStore::Current();
        return std::nullopt;
    } catch (const std::exception& e) {
        return UserMessage(e.what());
    }
}

void DataFolderCheck::Report(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    // The notification is shown by a second run of this program (ShowReport), owned here
    // and ended after NotificationTimeout: connecting to a session bus whose daemon hangs
    // waits for ever (its handshake has no time limit), which no thread of ours could be
    // stopped from, while a process can. Nothing of it outlives this call.
    QProcess notifier;
    notifier.setProcessChannelMode(QProcess::ForwardedChannels);
    notifier.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ReportArgument), QString::fromStdString(message)});
    if (notifier.waitForFinished(static_cast<int>(NotificationTimeout.count())))
        return;
    notifier.kill();
    notifier.waitForFinished(-1);
}

bool DataFolderCheck::IsReportRun(int argc, char** argv)
{
    return argc == 3 && std::string_view(argv[1]) == ReportArgument;
}

void DataFolderCheck::LogToStderrOnly() { WinUtils::Log::QtMessageRouter::InstallStderrOnly(); }

int DataFolderCheck::ShowReport(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // What the notifier says (no session bus, no notification service) reaches stderr in
    // the log's format; the data folder cannot be written, so the log file is left alone.
    LogToStderrOnly();
    try {
        const auto notifier = Runtime::DBusToastNotifier::Create();
        notifier->SetNotifyTimeout(NotificationTimeout);
        notifier->ShowAndWait({"Mimblet cannot start", argv[2], {}});
        return 0;
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::LogToStderr(WinUtils::Log::Logger::LogLevel::WARN, "DataFolderCheck",
                                           std::string("The message could not be shown as a notification: ") + e.what());
        return 1;
    }
}

} // namespace Veltrix::Core
