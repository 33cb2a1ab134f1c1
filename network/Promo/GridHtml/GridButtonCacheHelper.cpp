#include "network/Promo/GridHtml/GridButtonCacheHelper.h"

#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/storage/StorageRoots.h"

#include <filesystem>

namespace Veltrix::Gleamnet::Promo::GridHtml {

using WinUtils::Log::Logger;

namespace {

constexpr std::string_view Tag = "GridButtonCacheHelper";

std::filesystem::path CacheFile() { return Runtime::StorageRoots::LocalFolder() / GridButtonCacheHelper::GridButtonFileName; }

std::string CacheAddress() { return "ms-appdata:///local/" + std::string(GridButtonCacheHelper::GridButtonFileName); }

} // namespace

std::optional<std::string> GridButtonCacheHelper::GetGridButtonUri()
{
    std::error_code error;
    const auto file = CacheFile();
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    return CacheAddress();
}

std::optional<std::string> GridButtonCacheHelper::SaveGridButton(Runtime::IRandomAccessStream& stream)
{
    const auto file = CacheFile();
    try {
        std::filesystem::create_directories(file.parent_path());
        Veltrix::Utils::FileUtils::ReplaceFileContents(file, stream);
        return CacheAddress();
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "Cannot store the grid button image");
        return std::nullopt;
    }
}

void GridButtonCacheHelper::DeleteGridButton()
{
    std::error_code error;
    std::filesystem::remove(CacheFile(), error);
}

} // namespace Veltrix::Gleamnet::Promo::GridHtml
