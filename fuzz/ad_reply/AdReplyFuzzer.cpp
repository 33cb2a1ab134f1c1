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
#include "fuzz/common/FuzzDataFolder.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/Url.h"
#include "runtime/storage/StorageRoots.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The log of the grid merge goes to the folder's local folder; only errors are written.
struct App {
    App()
    {
        Runtime::StorageRoots::SetAppDataFolder(folder.Path());
        Veltrix::WinUtils::Log::Logger::SetLevel(Veltrix::WinUtils::Log::Logger::LogLevel::ERROR);
    }
    Fuzz::FuzzDataFolder folder{"mimblet-fuzz-ad-reply-"};
};

const App app;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto reply = Veltrix::Ads::Network::AdNetworkClient::ParseReply(text);
    if (reply.Ad && (reply.Ad->AdType.empty() || (!reply.Ad->ClickUrl.empty() && !Veltrix::WinUtils::Web::Url::IsWebPageAddress(reply.Ad->ClickUrl))))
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
