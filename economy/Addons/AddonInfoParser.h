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

    // Forgets and deletes the info files of the add-ons that come with the app (ids that
    // AppConfiguration::BundledAddonIdsRegex matches, also after a "gift_" prefix), so
    // that they are read from the package again after an app update. Other names are
    // kept. Nothing without that pattern. Blocking file work: a pool thread. A failure of
    // the settings or the folder throws.
    static void ClearBundledAddonInfoData();
};

} // namespace Veltrix::Parlora::Addons
