#include "network/Promo/Grid/GridDataCacheHelper.h"

#include "platform/Utils/FileUtils.h"
#include "runtime/storage/StorageRoots.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Veltrix::Gleamnet::Promo::Grid {

namespace {

std::filesystem::path CacheFile() { return Runtime::StorageRoots::LocalFolder() / std::string(GridDataCacheHelper::GridFileName); }

std::optional<std::string> ReadFile(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

} // namespace

void GridDataCacheHelper::SaveGridCache(std::string_view gridData)
{
    Utils::FileUtils::ReplaceFileContents(CacheFile(), gridData);
}

std::optional<std::string> GridDataCacheHelper::LoadGridCache() { return ReadFile(CacheFile()); }

std::optional<std::string> GridDataCacheHelper::LoadPackagedGrid()
{
    return ReadFile(Runtime::StorageRoots::PackageFolder() / std::string(PackagedGridPath));
}

void GridDataCacheHelper::DeleteGridCache()
{
    std::error_code ignored;
    std::filesystem::remove(CacheFile(), ignored);
}

} // namespace Veltrix::Gleamnet::Promo::Grid
