#include "appframework/DataFolderCheck.h"

#include "runtime/notifications/DBusToastNotifier.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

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
    // Shown from a thread of its own, waited for at most NotificationTimeout: connecting to
    // a session bus whose daemon hangs waits for ever (its handshake has no time limit).
    // A thread still waiting then ends with the process.
    auto shown = std::make_shared<std::promise<void>>();
    std::future<void> done = shown->get_future();
    try {
        std::thread([message, shown] {
            try {
                const auto notifier = Runtime::DBusToastNotifier::Create();
                notifier->SetNotifyTimeout(NotificationTimeout);
                notifier->ShowAndWait({"Mimblet cannot start", message, {}});
            } catch (const std::exception& e) {
                std::fprintf(stderr, "The message could not be shown as a notification: %s\n", e.what());
            }
            shown->set_value();
        }).detach();
    } catch (const std::system_error&) {
        return; // no thread to show it from: stderr has it
    }
    done.wait_for(NotificationTimeout);
}

} // namespace Veltrix::Core
