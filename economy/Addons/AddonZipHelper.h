#pragma once

#include "platform/WinUtils/Compression/ZipArchiveReader.h"

#include <filesystem>
#include <functional>
#include <string>

namespace Veltrix::Parlora::Addons {

// Unpacks a downloaded add-on archive into the extraction folder and records its entries
// in the add-on's info file.
class AddonZipHelper {
public:
    AddonZipHelper() = delete;

    static constexpr const char* TAG = "AddonZipHelper";

    // Unpacks every entry of `archive` (downloaded from `archiveUrl`) below `destination`,
    // hands each file to the info parser and saves the info file named from the address.
    // `progress` gets the fraction of entries done whenever the whole percent changes.
    //
    // An unsafe archive (see ZipArchiveReader: escaping paths, links, devices, too many or
    // too large entries) is refused before anything is written. Below `destination` no
    // link is followed (an entry whose folder is a link fails), and a file already in an
    // entry's place is replaced, never written through (a hard link keeps its other
    // name's bytes). Throws on every failure, a failed info-file save included.
    // Blocking: a worker thread.
    static void UnZipFile(const std::string& archiveUrl, const std::filesystem::path& archive,
                          const std::filesystem::path& destination, const std::function<void(double)>& progress,
                          WinUtils::Compression::ZipLimits limits = {});
};

} // namespace Veltrix::Parlora::Addons
