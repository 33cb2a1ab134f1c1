// Feeds arbitrary bytes to the add-on unpacker as a downloaded archive. Whatever the
// bytes, unpacking either fails with an exception or writes below the extraction folder
// only: after every input the data folder holds nothing new outside "Addons" but the
// archive itself, the add-on's info file, the settings and the log, and the app's own
// file beside them is unchanged.
//
// The app's data lives in a private folder under /dev/shm (the temporary folder when
// there is none), made at start and removed at exit.

#include "economy/Addons/AddonInfoParser.h"
#include "economy/Addons/AddonZipHelper.h"
#include "economy/Addons/StoreInventory.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Veltrix::Parlora::Addons::AddonInfoParser;
using Veltrix::Parlora::Addons::AddonZipHelper;

constexpr const char* ArchiveUrl = "http://127.0.0.1/anims/hat.960.a.1.zip";
constexpr const char* OwnFile = "grid_cache.json";
constexpr const char* OwnContent = "{\"own\":true}";

struct App {
    App()
    {
        std::error_code error;
        const fs::path shm("/dev/shm");
        const fs::path base = fs::is_directory(shm, error) ? shm : fs::temp_directory_path();
        root = base / ("mimblet-fuzz-addon-archive-" + std::to_string(::getpid()));
        fs::create_directories(root);
        Runtime::StorageRoots::SetAppDataFolder(root / "data");
        Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open(Runtime::StorageRoots::SettingsFile()));
        Veltrix::WinUtils::Log::Logger::SetLevel(Veltrix::WinUtils::Log::Logger::LogLevel::ERROR);
        Veltrix::Parlora::Addons::StoreInventory::Instance().SetHeight(960);
        std::ofstream(Runtime::StorageRoots::LocalFolder() / OwnFile) << OwnContent;
    }
    ~App()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // True when every item of the data folder is an expected one.
    bool OnlyExpectedItems() const
    {
        const fs::path data = root / "data";
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(data, error); it != fs::recursive_directory_iterator();
             it.increment(error)) {
            if (error)
                return false;
            const std::string name = it->path().lexically_relative(data).generic_string();
            if (name.starts_with("LocalState/Addons") || name.starts_with("settings.db") || name == "LocalState"
                || name == "LocalState/archive.zip" || name == "LocalState/hat.960.a.1.zip.json"
                || name == std::string("LocalState/") + OwnFile || name.ends_with(".txt") || name == "TempState"
                || name == "RoamingState")
                continue;
            return false;
        }
        std::ifstream own(Runtime::StorageRoots::LocalFolder() / OwnFile);
        std::stringstream content;
        content << own.rdbuf();
        return content.str() == OwnContent;
    }

    fs::path root;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static App app;
    const fs::path archive = Runtime::StorageRoots::LocalFolder() / "archive.zip";
    std::ofstream(archive, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                       static_cast<std::streamsize>(size));
    try {
        AddonZipHelper::UnZipFile(ArchiveUrl, archive, AddonInfoParser::ExtractedAddonsFolder(), nullptr,
                                  {200, 1 << 20, 4 << 20});
    } catch (const std::exception&) {
        // A refused or broken archive: fine, as long as nothing leaked.
    }
    if (!app.OnlyExpectedItems())
        std::abort();
    std::error_code ignored;
    fs::remove_all(AddonInfoParser::ExtractedAddonsFolder(), ignored);
    return 0;
}
