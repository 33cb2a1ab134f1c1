#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Promo::Grid {

// The grid cache: "grid_cache.json" in the local folder, holding exactly the body of the
// last applied grid; and the packaged grid, "Assets/DefaultGrid.json" in the package,
// the grid a new player gets. Blocking file work: call it on a pool thread. Any thread.
class GridDataCacheHelper {
public:
    GridDataCacheHelper() = delete;

    static constexpr std::string_view GridFileName = "grid_cache.json";
    static constexpr std::string_view PackagedGridPath = "Assets/DefaultGrid.json";

    // Replaces the file atomically: a crash leaves the old grid or the new, never a mix.
    static void SaveGridCache(std::string_view gridData);
    // The file's text, or none when there is no file or it is too large to be a grid
    // (FileUtils::ReadConfigurationFile).
    static std::optional<std::string> LoadGridCache();
    // Deletes the file; a missing file is no error.
    static void DeleteGridCache();
    // The packaged grid's text, or none when the package holds none.
    static std::optional<std::string> LoadPackagedGrid();
};

} // namespace Veltrix::Gleamnet::Promo::Grid
