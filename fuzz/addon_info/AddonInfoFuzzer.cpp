// Feeds arbitrary bytes to the readers of an add-on's coordinate file and of its info
// file: as the coordinate lines of an archive entry (which must never throw anything but
// the parser's format error, and never gives a position that is not finite), and as the
// text of an info file (which must read or throw the JSON reader's error, and whatever it
// reads must write out as an info file that reads again).

#include "economy/Addons/AddonInfo.h"
#include "economy/Addons/AddonInfoParser.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageRoots.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Veltrix::Parlora::Addons::AddonInfo;
using Veltrix::Parlora::Addons::AddonInfoParser;

void ReadCoordinates(const std::string& text)
{
    AddonInfo info;
    info.RootFolderPath = "/addons";
    try {
        AddonInfoParser::ParseAddonInfoData(info, "coordsIpad.csv", "blink/hat/coordsIpad.csv", [&] { return text; });
        AddonInfoParser::ParseAddonInfoData(info, "0.png", "blink/hat/0.png", [] { return std::string(); });
        info.FinishUp();
    } catch (const Runtime::FormatException&) {
        return;
    }
    for (const auto& [name, animation] : info.AddonAnimations) {
        if (animation.AddonAnimationFrameCoords.size() != animation.AddonAnimationFrameUris.size())
            std::abort();
        for (const auto& coords : animation.AddonAnimationFrameCoords)
            if (!std::isfinite(coords.X) || !std::isfinite(coords.Y) || !std::isfinite(coords.Z))
                std::abort();
    }
}

void ReadInfoFile(const std::string& text)
{
    AddonInfo info;
    try {
        info = nlohmann::json::parse(text).get<AddonInfo>();
    } catch (const nlohmann::json::exception&) {
        return;
    }
    std::string written;
    try {
        written = nlohmann::json(info).dump();
    } catch (const nlohmann::json::exception&) {
        return; // a text that is no UTF-8 cannot be written back
    }
    // Throws (and so fails the run) if what was written does not read again.
    static_cast<void>(nlohmann::json::parse(written).get<AddonInfo>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        Veltrix::WinUtils::Log::Logger::SetLevel(Veltrix::WinUtils::Log::Logger::LogLevel::ERROR);
        // Records address their files relative to the app's folders: keep them out of $HOME.
        Runtime::StorageRoots::SetAppDataFolder(std::filesystem::temp_directory_path() / "mimblet-fuzz-addon-info");
        return true;
    }();
    static_cast<void>(quiet);
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadCoordinates(text);
    ReadInfoFile(text);
    return 0;
}
