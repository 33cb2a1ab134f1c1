// Feeds arbitrary bytes to the grid owner as the body of a grid reply, with the app's
// grid readers attached as they are in the app: the general key reader (which hands the
// grid on to the currency packs and the add-on store) and the analytics tracker. A body
// that is no JSON object is refused without an exception; what is accepted is cached
// byte for byte and read by every reader.
//
// The app's data (settings, cache, log) lives in a private folder under /dev/shm (the
// temporary folder when there is none), made at start and removed at exit.

#include "fuzz/common/FuzzDataFolder.h"
#include "network/Analytics/BigQuery/BigQueryTracker.h"
#include "network/Gleamnets/Grid/GridManager.h"
#include "network/Promo/Grid/GridDataCacheHelper.h"
#include "network/Promo/Grid/GridManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>


namespace {

using Veltrix::Gleamnet::Analytics::BigQuery::BigQueryTracker;
using Veltrix::Gleamnet::Promo::Grid::GridDataCacheHelper;
using GridOwner = Veltrix::Gleamnet::Promo::Grid::GridManager;
using GridKeys = Veltrix::Gleamnets::Grid::GridManager;
namespace fs = std::filesystem;

struct App {
    App()
    {
        Runtime::StorageRoots::SetAppDataFolder(folder.Path() / "data");
        Runtime::StorageRoots::SetPackageFolder(folder.Path() / "package");
        Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open(Runtime::StorageRoots::SettingsFile()));
        Runtime::Clock::SetCurrent(std::make_shared<Runtime::VirtualClock>());
        // The release level: lines about bad keys are written, the chatter is not.
        Veltrix::WinUtils::Log::Logger::SetLevel(Veltrix::WinUtils::Log::Logger::LogLevel::ERROR);
        owner = std::make_shared<GridOwner>();
        owner->OnFreshGridDataDownload.connect([](const nlohmann::json& grid, auto) { ReadKeys(grid); });
        tracker = std::make_shared<BigQueryTracker>();
        tracker->SetGridManager(owner);
        tracker->Init();
    }

    static void ReadKeys(const nlohmann::json& grid)
    {
        auto& keys = GridKeys::Instance();
        keys.ParseJson(grid);
        static_cast<void>(keys.PrivacyPolicyUri());
        static_cast<void>(keys.GetShareText(std::nullopt, std::nullopt));
        static_cast<void>(keys.GetShareText("video", "mail"));
    }

    Fuzz::FuzzDataFolder folder{"mimblet-fuzz-grid-"};
    std::shared_ptr<GridOwner> owner;
    std::shared_ptr<BigQueryTracker> tracker;
};

// Keeps the log file from growing without end over a long run.
void TrimLog(const fs::path& localFolder)
{
    static int calls = 0;
    if (++calls % 1000 != 0)
        return;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(localFolder, ignored))
        if (entry.path().extension() == ".txt")
            fs::resize_file(entry.path(), 0, ignored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static App app;
    const std::string body(reinterpret_cast<const char*>(data), size);
    GridDataCacheHelper::DeleteGridCache();
    if (app.owner->ApplyNewGridData(body)) {
        if (!app.owner->GridJson() || !app.owner->GridJson()->is_object() || GridDataCacheHelper::LoadGridCache() != body)
            std::abort();
    } else if (GridDataCacheHelper::LoadGridCache()) {
        std::abort();
    }
    TrimLog(Runtime::StorageRoots::LocalFolder());
    return 0;
}
