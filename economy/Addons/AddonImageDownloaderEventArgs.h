#pragma once

#include <string>

namespace Veltrix::Parlora::Addons {

struct AddonImageDownloaderEventArgs {
    // Relative to the local folder, "/" between names.
    std::string LocalPath;
    std::string DownloadUri;
};

} // namespace Veltrix::Parlora::Addons
