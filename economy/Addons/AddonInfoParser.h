#pragma once

#include "economy/Addons/AddOnState.h"
#include "economy/Addons/AddonAnimationCoords.h"
#include "economy/Addons/AddonInfo.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::Parlora::Addons {

class AddOn;

// The info files of installed add-ons: one JSON file per add-on version in the local
// folder, whose names are remembered in the local setting
// "InstalledAddonInfoJSONFilenames". Builds an add-on's record from the entries of its
// extracted archive, saves and reads it, answers the install check and deletes an
// add-on's files.
//
// Archive layout (entry paths): "<animation>/<add-on id>/<file>" for frame images and
// "coordsIpad.csv" (the animation's coordinate lines; "coords.csv" is ignored),
// "default/<add-on id>/..." for the default frame, "texts/.../responses.txt" and
// "sounds/...". Any thread; the extraction records one entry at a time.
class AddonInfoParser {
public:
    AddonInfoParser() = delete;

    static constexpr const char* TAG = "AddonInfoParser";
    // The folder of the local folder that add-on archives are extracted into.
    static constexpr const char* EXTRACTED_ADDONS_FOLDER = "Addons";

    // Gives an entry's bytes when the parser needs them.
    using EntryReader = std::function<std::string()>;

    // Folds one extracted file entry into the record. Throws Runtime::FormatException for
    // a coordinate file outside an add-on folder.
    static void ParseAddonInfoData(AddonInfo& info, const std::string& entryName, const std::string& entryPath,
                                   const EntryReader& read);
    // One line of a coordinate file: "def" gives the placeholder for the default frame; 4
    // or 5 numbers separated by "," give X, Y (the 3rd and 4th are not used) and Z (the
    // 5th, else 0); a field that is not a finite number counts as 0. None for an empty
    // line or a line of another number of fields (the latter logged).
    static std::optional<AddonAnimationCoords> ParseCoordinateLine(std::string_view line);
    // One number of a coordinate line: white space around it, a sign, a point and an
    // exponent allowed; anything else, and infinities or NaN, give 0.
    static double ParseCoordinateField(std::string_view field);
    // The lines of a text, split at "\r\n", "\n" or "\r".
    static std::vector<std::string> SplitLines(std::string_view text);

    // Writes the record as the local folder's info file of that name (replaced whole) and
    // remembers the name. False, logged, when the name is not a plain file name or the
    // file cannot be written; nothing is remembered then.
    static bool SaveToFile(const AddonInfo& info, const std::string& filename);
    // The record of the local folder's info file of that name. A missing or unreadable
    // file, or a name that is not a plain file name, throws.
    static AddonInfo ReadFromFile(const std::string& filename);

    // Installed when this version's info file is remembered, InstalledButUpdatable when
    // an older one is; only the remembered names count, not the files.
    static AddonInfoState IsAddOnInstalled(const std::string& addOnId, std::int32_t version);

    // The address of an add-on's archive (the store inventory builds it).
    static std::string GetFullAnimationUrl(const std::string& addOnId, const std::string& animationFolder,
                                           const std::string& animationUrls);

    // "<id>.<height>.a.<version>.zip.json", height the store inventory's asset height.
    static std::string CreateJsonFilename(const std::string& addOnId, std::int32_t version);
    static std::string CreateJsonFilename(const AddOn& addOn);
    // "<id>.<height>.a.<version>.zip.sd".
    static std::string CreateMarkerFilename(const std::string& addOnId, std::int32_t version);
    static std::string CreateMarkerFilename(const AddOn& addOn);
    // The marker name without a final ".sd", then ".json".
    static std::string CreateJsonFilenameFromMarker(const std::string& markerFilename);
    // The archive's last address segment, "gift_" before it for a gift address, ".json"
    // after it.
    static std::string CreateJsonFilenameFromUri(const std::string& archiveUrl);
    // Whole-name matches of the info file and marker patterns: id, height, version.
    struct NameParts {
        std::string Id;
        std::int32_t Height = 0;
        std::int32_t Version = 0;
    };
    static std::optional<NameParts> MatchJsonFilename(const std::string& name);
    static std::optional<NameParts> MatchMarkerFilename(const std::string& name);

    static void StoreFilenameToJSONStorage(const std::string& filename);
    static void RemoveFilenameFromJSONStorage(const std::string& filename);

    // Forgets the add-on's info file name and deletes its files: the add-on's own folders
    // under "Addons" ("Addons/<animation>/<id or gift id>") that its record points into,
    // then the info file. Never deletes "Addons" itself, a folder that add-ons share or
    // anything outside "Addons", whatever the record says. The record is read from the
    // info file when it was not loaded. A failure stops the deletion and is logged.
    static void DeleteAddon(const AddOn& addOn);
    static void DeleteAddonFiles(const AddOn& addOn);

    // Forgets every info file and deletes those of the local folder.
    static void ClearAddonInfoData();
    // Forgets and deletes the info files of the add-ons that come with the app (ids that
    // AppConfiguration::BundledAddonIdsRegex matches, also after a "gift_" prefix), so
    // that they are read from the package again after an app update. Other names are
    // kept. Nothing without that pattern. Blocking file work: a pool thread. A failure of
    // the settings or the folder throws.
    static void ClearBundledAddonInfoData();

    // Records the add-ons that ship in the package: `folder` (by default the package's
    // "Assets/Animations") holds marker files ("<id>.<height>.a.<version>.zip.sd") and one
    // sub-folder per animation with one sub-folder per add-on. Each add-on with a marker,
    // or whose id the configuration's BundledAddonIdsRegex matches, and whose info file
    // is not remembered yet, gets its record and info file. A record that cannot be
    // finished or saved is logged and skipped. Blocking file work: a pool thread.
    static void CreateAddonInfoForBundledAnimations(std::optional<std::filesystem::path> folder = std::nullopt);

    // The local folder's extraction folder, "Addons".
    static std::filesystem::path ExtractedAddonsFolder();

private:
    static void ReadCoordinateFile(AddonInfo& info, const std::string& entryPath, std::string_view text);
    static void ReadResponses(AddonInfo& info, std::string_view text);
};

} // namespace Veltrix::Parlora::Addons
