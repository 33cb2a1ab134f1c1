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
#include <stdexcept>

namespace Veltrix::Core {

namespace fs = std::filesystem;

namespace {

// Creates and removes a file in the folder; throws why that failed.
void WriteProbe(const fs::path& folder)
{
    std::string path = (folder / ".write-check-XXXXXX").string();
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(folder.string() + ": " + std::strerror(errno));
    ::close(fd);
    ::unlink(path.c_str());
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
    const auto notifier = Runtime::DBusToastNotifier::Create();
    notifier->SetNotifyTimeout(NotificationTimeout);
    notifier->ShowAndWait({"Mimblet cannot start", message, {}});
}

} // namespace Veltrix::Core
