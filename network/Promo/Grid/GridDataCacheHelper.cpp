#include "network/Promo/Grid/GridDataCacheHelper.h"

#include "platform/Utils/FileUtils.h"
#include "runtime/storage/StorageRoots.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Veltrix::Gleamnet::Promo::Grid {

namespace {

std::filesystem::path CacheFile() { return Runtime::StorageRoots::LocalFolder() / std::string(GridDataCacheHelper::GridFileName); }

} // namespace

void GridDataCacheHelper::SaveGridCache(std::string_view gridData)
{
    Utils::FileUtils::ReplaceFileContents(CacheFile(), gridData);
}

std::optional<std::string> GridDataCacheHelper::LoadGridCache()
{
    std::ifstream stream(CacheFile(), std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

void GridDataCacheHelper::DeleteGridCache()
{
    std::error_code ignored;
    std::filesystem::remove(CacheFile(), ignored);
}

} // namespace Veltrix::Gleamnet::Promo::Grid
