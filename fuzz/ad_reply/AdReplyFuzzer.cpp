// Feeds arbitrary bytes to the readers of what ad servers and the grid send: the ad
// network's reply, the in-house ad endpoint's reply, and the grid's ad keys merged into
// settings. None may throw. An accepted network ad has a type and only a web click
// address; a merged grid leaves positive intervals.
//
// The grid merge logs the keys it cannot read: the log goes to a private data folder
// under /dev/shm (the temporary folder when there is none), made at start and removed at
// exit, with the folders of earlier runs that crashed.

#include "ads/AdSettingsLoader.h"
#include "ads/Banners/VxImageAd.h"
#include "ads/Network/AdNetworkClient.h"
#include "ads/WebAddress.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/storage/StorageRoots.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view FolderPrefix = "mimblet-fuzz-ad-reply-";

class DataFolder {
public:
    DataFolder()
    {
        std::error_code error;
        const fs::path shm("/dev/shm");
        const fs::path base = fs::is_directory(shm, error) ? shm : fs::temp_directory_path();
        for (const auto& entry : fs::directory_iterator(base, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(FolderPrefix, 0) != 0)
                continue;
            const long pid = std::strtol(name.c_str() + FolderPrefix.size(), nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                fs::remove_all(entry.path(), error);
        }
        m_path = base / (std::string(FolderPrefix) + std::to_string(::getpid()));
        fs::create_directories(m_path);
        Runtime::StorageRoots::SetAppDataFolder(m_path);
        Veltrix::WinUtils::Log::Logger::SetLevel(Veltrix::WinUtils::Log::Logger::LogLevel::ERROR);
    }
    ~DataFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }

private:
    fs::path m_path;
};

const DataFolder folder;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto reply = Veltrix::Ads::Network::AdNetworkClient::ParseReply(text);
    if (reply.Ad && (reply.Ad->AdType.empty() || (!reply.Ad->ClickUrl.empty() && !Veltrix::Ads::IsWebAddress(reply.Ad->ClickUrl))))
        std::abort();

    const Veltrix::Ads::Banners::VxImageAd inHouse(text);
    if (!inHouse.ParseError() && (inHouse.ImageUrlString().empty() || inHouse.ActionUrlString().empty()))
        std::abort();

    const nlohmann::json grid = nlohmann::json::parse(text, nullptr, false);
    if (!grid.is_discarded()) {
        Veltrix::Ads::AdSettings settings;
        settings.AdLoadTimeout = 10;
        settings.AdRefreshInterval = 60;
        Veltrix::Ads::AdSettingsLoader::MergeGrid(settings, grid);
        if (settings.AdLoadTimeout <= 0 || settings.AdRefreshInterval <= 0)
            std::abort();
    }
    return 0;
}
