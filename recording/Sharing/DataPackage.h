#pragma once

#include <boost/signals2/signal.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Veltrix::Sharing {

// What one share hands to the share sheet: a title and description to show, and the
// text, link and files that the sheet's targets take. The sheet raises Destroyed once it
// is done with the package (from any thread).
class DataPackage {
public:
    std::optional<std::string> Title;
    std::string Description;
    std::optional<std::string> Text;
    std::optional<std::string> WebLink;
    std::vector<std::filesystem::path> StorageItems;
    // The file to share was gone when the sheet asked for it.
    bool ItemMissing = false;

    boost::signals2::signal<void(DataPackage* sender)> Destroyed;
};

} // namespace Veltrix::Sharing
