#pragma once

#include "economy/Addons/AddOnState.h"
#include "economy/Addons/AddonInfo.h"

#include <cstdint>
#include <string>

namespace Veltrix::Parlora::Addons {

// The info files of installed add-ons: one JSON file per add-on version in the local
// folder, whose names are remembered in the local setting
// "InstalledAddonInfoJSONFilenames". So far the names, the install check and reading;
// writing them from an extracted archive is still to be written. Any thread.
class AddonInfoParser {
public:
    AddonInfoParser() = delete;

    static constexpr const char* TAG = "AddonInfoParser";

    // "<id>.<height>.a.<version>.zip.json", height the store inventory's asset height.
    static std::string CreateJsonFilename(const std::string& addOnId, std::int32_t version);

    // Installed when this version's info file is remembered, InstalledButUpdatable when
    // an older one is; only the remembered names count, not the files.
    static AddonInfoState IsAddOnInstalled(const std::string& addOnId, std::int32_t version);

    // The record of the local folder's info file of that name. A missing or unreadable
    // file, or a name that is not a plain file name, throws.
    static AddonInfo ReadFromFile(const std::string& filename);
};

} // namespace Veltrix::Parlora::Addons
