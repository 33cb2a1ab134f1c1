/*
 * Does the grid's file work: the cache file in the local folder through FileUtils' replace and
 * read helpers, and the packaged grid read from the package folder.
 */
#include "network/Promo/Grid/GridDataCacheHelper.h"

#include "platform/Utils/FileUtils.h"
#include "runtime/storage/StorageRoots.h"

#include <filesystem>

namespace Veltrix::Gleamnet::Promo::Grid {

namespace {

// The path is rebuilt from the local folder on every call.
std::filesystem::path CacheFile() { return Runtime::StorageRoots::LocalFolder() / std::string(GridDataCacheHelper::GridFileName); }

} // namespace

void GridDataCacheHelper::SaveGridCache(std::string_view gridData)
{
    Utils::FileUtils::ReplaceFileContents(CacheFile(), gridData);
}

std::optional<std::string> GridDataCacheHelper::LoadGridCache() { return Utils::FileUtils::ReadConfigurationFile(CacheFile()); }

std::optional<std::string> GridDataCacheHelper::LoadPackagedGrid()
{
    return Utils::FileUtils::ReadConfigurationFile(Runtime::StorageRoots::PackageFolder() / std::string(PackagedGridPath));
}

void GridDataCacheHelper::DeleteGridCache()
{
    // With the error_code overload, a missing file or a failed removal is reported into this
    // variable and dropped, so nothing throws.
    std::error_code ignored;
    std::filesystem::remove(CacheFile(), ignored);
}

} // namespace Veltrix::Gleamnet::Promo::Grid
