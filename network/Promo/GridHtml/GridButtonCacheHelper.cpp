#include "network/Promo/GridHtml/GridButtonCacheHelper.h"

#include "platform/WinUtils/Log/Logger.h"
#include "runtime/storage/StorageRoots.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace Veltrix::Gleamnet::Promo::GridHtml {

using WinUtils::Log::Logger;

namespace {

constexpr std::string_view Tag = "GridButtonCacheHelper";

std::filesystem::path CacheFile() { return Runtime::StorageRoots::LocalFolder() / GridButtonCacheHelper::GridButtonFileName; }

} // namespace

std::optional<std::string> GridButtonCacheHelper::GetGridButtonUri()
{
    std::error_code error;
    const auto file = CacheFile();
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    return file.string();
}

std::optional<std::string> GridButtonCacheHelper::SaveGridButton(Runtime::IRandomAccessStream& stream)
{
    const auto file = CacheFile();
    auto temporary = file;
    temporary += ".tmp";
    try {
        std::filesystem::create_directories(file.parent_path());
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            std::array<char, 64 * 1024> buffer{};
            for (size_t read; (read = stream.Read(buffer.data(), buffer.size())) > 0;)
                out.write(buffer.data(), static_cast<std::streamsize>(read));
            out.flush();
            if (!out)
                throw std::runtime_error("write failed");
        }
        std::filesystem::rename(temporary, file);
        return file.string();
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "Cannot store the grid button image");
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return std::nullopt;
    }
}

void GridButtonCacheHelper::DeleteGridButton()
{
    std::error_code error;
    std::filesystem::remove(CacheFile(), error);
}

} // namespace Veltrix::Gleamnet::Promo::GridHtml
