/*
 * Builds, stores and removes the info files of add-ons, and keeps the set of their names in a
 * JSON-backed local setting. An archive's entries pass one by one through ParseAddonInfoData into
 * an AddonInfo. FinishUp completes that record, and SaveToFile then writes it to the local folder
 * before adding its name to the set. IsAddOnInstalled answers from that set alone, and the delete
 * and clear methods forget names before they remove files. Every change reads, changes and stores
 * the whole set under one mutex. Info and marker names are built from the id, the store
 * inventory's height and the version, and parsed back by whole-name patterns.
 */
#include "economy/Addons/AddonInfoParser.h"

#include "economy/Addons/AddOn.h"
#include "economy/Addons/AddOnGift.h"
#include "economy/Addons/AddOnGiftExtensions.h"
#include "economy/Addons/StoreInventory.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Utils/FileUtils.h"
#include "platform/Utils/JSONStorageProperty.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Utils/FileNotFoundException.h"
#include "runtime/Ascii.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

namespace Veltrix::Parlora::Addons {

namespace {

namespace fs = std::filesystem;
using WinUtils::Log::Logger;

// Shared by CreateJsonFilename and PositiveVersion, so the names that are written and the names
// that are parsed end alike.
constexpr std::string_view JsonFilenameSuffix = ".zip.json";
constexpr const char* InstalledNamesKey = "InstalledAddonInfoJSONFilenames";

// Serialises changes of the remembered names (each reads, changes and stores the set).
std::mutex& NamesMutex()
{
    // Only writers take it; InstalledAddonInfoJSONFilenames reads the stored set without it.
    static std::mutex mutex;
    return mutex;
}

std::set<std::string> InstalledAddonInfoJSONFilenames()
{
    return Veltrix::Utils::JSONStorageProperty<std::set<std::string>>(InstalledNamesKey, {}).Value();
}

void ChangeInstalledNames(const std::function<void(std::set<std::string>&)>& change)
{
    // Without the lock, two changes running together could each read the same set, and the second
    // store would drop the first change.
    std::lock_guard lock(NamesMutex());
    Veltrix::Utils::JSONStorageProperty<std::set<std::string>> property(InstalledNamesKey, {});
    auto names = property.Value();
    change(names);
    property.SetValue(std::move(names));
}

// Uses regex_search, so the pattern may match any part of the id; "gift_hat" counts as bundled
// when "hat" does.
bool IsBundledId(const std::string& id, const std::regex& bundled)
{
    constexpr std::string_view GiftPrefix = "gift_";
    if (std::regex_search(id, bundled))
        return true;
    return id.starts_with(GiftPrefix) && std::regex_search(id.substr(GiftPrefix.size()), bundled);
}

// "<id>.<height>.a.", what every info file name of the add-on starts with.
std::string JsonFilenamePrefix(const std::string& addOnId)
{
    return Runtime::Format("{0}.{1}.a.", addOnId, StoreInventory::Instance().Height());
}

// The version of a name that starts with the prefix, when the rest is a version of 1 or
// more followed by the suffix, written as CreateJsonFilename writes it.
std::optional<std::int32_t> PositiveVersion(std::string_view name, std::string_view prefix)
{
    // The caller has already checked that the name starts with the prefix. With prefix
    // "hat.1024.a.", "hat.1024.a.3.zip.json" gives 3. "…a.0.zip.json", "…a.03.zip.json",
    // "…a.3b.zip.json" and a number beyond int32 give none.
    if (name.size() < prefix.size() + JsonFilenameSuffix.size() || !name.ends_with(JsonFilenameSuffix))
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - JsonFilenameSuffix.size());
    if (digits.empty() || digits.front() < '1' || digits.front() > '9')
        return std::nullopt;
    std::int32_t version = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return version;
}

std::optional<AddonInfoParser::NameParts> MatchName(const std::string& name, const std::regex& pattern)
{
    std::smatch match;
    if (!std::regex_match(name, match, pattern))
        return std::nullopt;
    AddonInfoParser::NameParts parts;
    parts.Id = match[1].str();
    const std::string height = match[2].str();
    const std::string version = match[3].str();
    // The regex accepts any run of digits, but from_chars fails for one beyond int32, and the name
    // then counts as no match.
    if (std::from_chars(height.data(), height.data() + height.size(), parts.Height).ec != std::errc()
        || std::from_chars(version.data(), version.data() + version.size(), parts.Version).ec != std::errc())
        return std::nullopt;
    return parts;
}

// The folder of a record's file URI when it is one of the add-on's own folders,
// "Addons/<animation>/<own name>"; none for any other place (a shared folder, "Addons"
// itself, anything outside it).
std::optional<fs::path> OwnFolderOf(const QUrl& uri, const fs::path& addonsFolder, const std::set<std::string>& ownNames)
{
    const auto path = AddonInfo::PathOfUri(uri);
    if (!path)
        return std::nullopt;
    // Only the file's folder counts. "Addons/wave/hat/1.png" gives the names "wave" and "hat", and
    // is kept when "hat" is an own name. "Addons/hat/1.png" (one name), "Addons/wave/hat/x/1.png"
    // (three names) and a path that starts with ".." give none.
    const fs::path folder = path->lexically_normal().parent_path();
    const fs::path relative = folder.lexically_relative(addonsFolder);
    std::vector<std::string> names;
    for (const auto& name : relative)
        names.push_back(name.string());
    if (names.size() != 2 || names[0] == ".." || names[0] == "." || !ownNames.contains(names[1]))
        return std::nullopt;
    // A folder reached through a link that leads elsewhere is not the add-on's.
    if (!Runtime::StorageAddress::IsInside(folder, addonsFolder))
        return std::nullopt;
    return folder;
}

} // namespace

double AddonInfoParser::ParseCoordinateField(std::string_view field)
{
    // from_chars takes no leading '+', so one is removed first. " +1.5e2 " gives 150, while
    // "1.5px" stops early and gives 0, as do "" and a value out of range.
    field = Runtime::Ascii::Trim(field);
    if (field.starts_with('+'))
        field.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || end != field.data() + field.size() || !std::isfinite(value))
        return 0;
    return value;
}

fs::path AddonInfoParser::ExtractedAddonsFolder()
{
    return Runtime::StorageRoots::LocalFolder() / EXTRACTED_ADDONS_FOLDER;
}

// "a\r\nb\rc\n" gives a, b and c, because a final break adds no empty line. "a\n\nb" keeps the
// empty middle line, and an empty text gives no lines at all.
std::vector<std::string> AddonInfoParser::SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

std::optional<AddonAnimationCoords> AddonInfoParser::ParseCoordinateLine(std::string_view line)
{
    if (line.empty())
        return std::nullopt;
    // Compared exactly, without trimming, so " def" is read as a single field and rejected.
    if (line == "def")
        return AddonAnimationCoords::PlaceholderForDefault();
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const auto comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // Splitting stops once six fields exist, so a long line is never split to its end; six or
        // more fields are then rejected.
        if (comma == std::string_view::npos || fields.size() > 5)
            break;
        start = comma + 1;
    }
    if (fields.size() != 4 && fields.size() != 5) {
        Logger::WarnT(TAG, "Addon coordinates are not the right size");
        return std::nullopt;
    }
    // "10,20,30,40,5" gives X 10, Y 20, Z 5; "10,20,30,40" gives Z 0.
    return AddonAnimationCoords{ParseCoordinateField(fields[0]), ParseCoordinateField(fields[1]),
                                fields.size() == 5 ? ParseCoordinateField(fields[4]) : 0.0};
}

void AddonInfoParser::ReadCoordinateFile(AddonInfo& info, const std::string& entryPath, std::string_view text)
{
    // Every line, the placeholder too, goes to the animation; only real coordinates from a
    // "default/" file become DefaultFrameCoords, and the last one wins.
    const bool isDefault = entryPath.starts_with("default/");
    for (const std::string& line : SplitLines(text)) {
        const auto coords = ParseCoordinateLine(line);
        if (!coords)
            continue;
        // Throws for a path with fewer than three names, and the lines read before it stay added.
        info.AddAnimationFrameCoords(entryPath, *coords);
        if (isDefault && *coords != AddonAnimationCoords::PlaceholderForDefault())
            info.DefaultFrameCoords = *coords;
    }
}

void AddonInfoParser::ReadResponses(AddonInfo& info, std::string_view text)
{
    info.Responses.clear();
    for (std::string& line : SplitLines(text)) {
        // Blank and space-only lines are dropped; the others are kept untrimmed.
        if (!Runtime::Ascii::Trim(line).empty())
            info.Responses.push_back(std::move(line));
    }
}

void AddonInfoParser::ParseAddonInfoData(AddonInfo& info, const std::string& entryName, const std::string& entryPath,
                                         const EntryReader& read)
{
    // The coordinate names are checked before the folder prefixes, so a coordinate file under
    // "texts/" or "sounds/" is never taken for a text or a sound.
    if (entryName == "coords.csv")
        return;
    if (entryName == "coordsIpad.csv") {
        ReadCoordinateFile(info, entryPath, read());
        return;
    }
    // Only responses.txt is used from the texts folders, and other text entries are ignored. read
    // is called only for this file and coordsIpad.csv, so no other entry's bytes are loaded.
    if (entryPath.starts_with("texts/")) {
        if (entryName == "responses.txt") {
            info.CreateResponsesUriFromEntry(entryPath);
            ReadResponses(info, read());
        }
        return;
    }
    if (entryPath.starts_with("sounds/")) {
        info.CreateSoundUriFromEntry(entryPath);
        return;
    }
    // Every other entry, whatever its kind, is taken as a frame image of the animation that its
    // first folder names.
    info.AddAnimationFrameUri(entryPath);
}

bool AddonInfoParser::SaveToFile(const AddonInfo& info, const std::string& filename)
{
    try {
        // A name that CheckName refuses throws here and is reported as false before anything is
        // written.
        Runtime::StorageAddress::CheckName(filename, "filename");
        const std::string text = nlohmann::json(info).dump();
        Veltrix::Utils::FileUtils::ReplaceFileContents(Runtime::StorageRoots::LocalFolder() / filename, text);
        // Remembered only after the write succeeded, so a failed write leaves the set unchanged.
        StoreFilenameToJSONStorage(filename);
        return true;
    } catch (const std::exception& e) {
        Logger::ErrorT(TAG, e, "Error when trying to serialize AddonInfo to storage: {0}", filename);
        return false;
    }
}

AddonInfo AddonInfoParser::ReadFromFile(const std::string& filename)
{
    Runtime::StorageAddress::CheckName(filename, "filename");
    const auto path = Runtime::StorageRoots::LocalFolder() / filename;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw WinUtils::Utils::FileNotFoundException(Runtime::Format("Could not find file '{0}'.", path.string()));
    // parse throws for text that is not JSON, and get throws for JSON of another shape.
    return nlohmann::json::parse(file).get<AddonInfo>();
}

AddonInfoState AddonInfoParser::IsAddOnInstalled(const std::string& addOnId, std::int32_t version)
{
    const std::set<std::string> installed = InstalledAddonInfoJSONFilenames();
    // With "hat.1024.a.2.zip.json" remembered, version 2 is Installed, version 3
    // InstalledButUpdatable, and version 1 NotInstalled, since a newer remembered version does not
    // count.
    if (installed.contains(CreateJsonFilename(addOnId, version)))
        return AddonInfoState::Installed;
    // The add-on's names sort together, right after its prefix.
    const std::string prefix = JsonFilenamePrefix(addOnId);
    // The loop stops at the first name past the prefix, and names built with another height never
    // share it.
    for (auto it = installed.lower_bound(prefix); it != installed.end() && it->starts_with(prefix); ++it) {
        const auto older = PositiveVersion(*it, prefix);
        if (older && *older < version)
            return AddonInfoState::InstalledButUpdatable;
    }
    return AddonInfoState::NotInstalled;
}

std::string AddonInfoParser::GetFullAnimationUrl(const std::string& addOnId, const std::string& animationFolder,
                                                 const std::string& animationUrls)
{
    return StoreInventory::Instance().GetAnimationUrl(addOnId, animationFolder, animationUrls);
}

std::string AddonInfoParser::CreateJsonFilename(const std::string& addOnId, std::int32_t version)
{
    // "hat" version 2 at height 1024 gives "hat.1024.a.2.zip.json".
    return JsonFilenamePrefix(addOnId) + Runtime::ToText(version) + std::string(JsonFilenameSuffix);
}

std::string AddonInfoParser::CreateJsonFilename(const AddOn& addOn)
{
    return CreateJsonFilename(addOn.Id(), addOn.AddOnVersion());
}

std::string AddonInfoParser::CreateMarkerFilename(const std::string& addOnId, std::int32_t version)
{
    return Runtime::Format("{0}.{1}.a.{2}.zip.sd", addOnId, StoreInventory::Instance().Height(), version);
}

std::string AddonInfoParser::CreateMarkerFilename(const AddOn& addOn)
{
    return CreateMarkerFilename(addOn.Id(), addOn.AddOnVersion());
}

std::string AddonInfoParser::CreateJsonFilenameFromMarker(const std::string& markerFilename)
{
    const std::string_view marker(markerFilename);
    // "hat.1024.a.2.zip.sd" gives "hat.1024.a.2.zip.json", the same name CreateJsonFilename gives
    // for that id and version at that height. A name without ".sd" just gets ".json" added.
    return std::string(marker.ends_with(".sd") ? marker.substr(0, marker.size() - 3) : marker) + ".json";
}

std::string AddonInfoParser::CreateJsonFilenameFromUri(const std::string& archiveUrl)
{
    const std::string prefix = AddOnGiftExtensions::IsGiftUri(archiveUrl) ? AddOnGift::GIFT_ID_PREFIX : "";
    return prefix + AddOnGiftExtensions::LastSegment(archiveUrl) + ".json";
}

std::optional<AddonInfoParser::NameParts> AddonInfoParser::MatchJsonFilename(const std::string& name)
{
    // The id may hold no '.', and regex_match needs the whole name: "hat.1024.a.2.zip.json" gives
    // hat, 1024 and 2.
    static const std::regex pattern(R"(([^\.]+)\.(\d+)\.a\.(\d+)\.zip\.json)");
    return MatchName(name, pattern);
}

std::optional<AddonInfoParser::NameParts> AddonInfoParser::MatchMarkerFilename(const std::string& name)
{
    static const std::regex pattern(R"(([^\.]+)\.(\d+)\.a\.(\d+)\.zip\.sd)");
    return MatchName(name, pattern);
}

// Inserting a name that is already remembered, or erasing one that is not, leaves the set as it
// was, though the set is still stored again.
void AddonInfoParser::StoreFilenameToJSONStorage(const std::string& filename)
{
    ChangeInstalledNames([&](auto& names) { names.insert(filename); });
}

void AddonInfoParser::RemoveFilenameFromJSONStorage(const std::string& filename)
{
    ChangeInstalledNames([&](auto& names) { names.erase(filename); });
}

void AddonInfoParser::DeleteAddon(const AddOn& addOn)
{
    DeleteAddonFiles(addOn);
}

void AddonInfoParser::DeleteAddonFiles(const AddOn& addOn)
{
    // Going through the marker name gives the same name as CreateJsonFilename for the add-on's id
    // and version.
    const std::string infoFilename = CreateJsonFilenameFromMarker(CreateMarkerFilename(addOn));
    try {
        // The name comes from the grid's add-on id: it must name a file of the local folder.
        Runtime::StorageAddress::CheckName(infoFilename, "addOn");
        // Forgotten first, so the add-on no longer counts as installed even when a later step
        // fails.
        RemoveFilenameFromJSONStorage(infoFilename);
        auto info = addOn.AnimationFrames();
        if (!info) {
            try {
                // A record that cannot be read is logged, and then only the info file is deleted.
                info = std::make_shared<const AddonInfo>(ReadFromFile(infoFilename));
            } catch (const std::exception& e) {
                Logger::WarnT(TAG, e, "No readable info file {0}; deleting it alone", infoFilename);
            }
        }
        if (info) {
            const fs::path addonsFolder = ExtractedAddonsFolder().lexically_normal();
            // Folders of the plain id and of its gift id both count as the add-on's own.
            const std::set<std::string> ownNames = {addOn.Id(), AddOnGift::GIFT_ID_PREFIX + addOn.Id()};
            // Kept in a set, so a folder named by many entries is removed only once.
            std::set<fs::path> folders;
            auto collect = [&](const QUrl& uri) {
                if (auto folder = OwnFolderOf(uri, addonsFolder, ownNames))
                    folders.insert(*folder);
            };
            collect(info->DefaultFrameUri);
            collect(info->ResponsesUri);
            collect(info->SoundUri);
            for (const auto& [name, animation] : info->AddonAnimations) {
                for (const QUrl& uri : animation.AddonAnimationFrameUris)
                    collect(uri);
            }
            // remove_all throws on failure; the catch then skips the rest, and the info file
            // stays.
            for (const fs::path& folder : folders)
                fs::remove_all(folder);
        }
        // Removing an info file that does not exist is not an error.
        fs::remove(Runtime::StorageRoots::LocalFolder() / infoFilename);
    } catch (const std::exception& e) {
        Logger::ErrorT(TAG, e, "Error deleting add-on {0}", addOn.Id());
    }
}

void AddonInfoParser::ClearAddonInfoData()
{
    Logger::DebugT(TAG, "Clearing addons .zip.json data.");
    // Every name is forgotten, including names whose files the pattern below does not match.
    ChangeInstalledNames([](auto& names) { names.clear(); });
    std::error_code error;
    // The error-code overloads open the folder and remove files without throwing, so a missing
    // local folder gives no entries. Marker files and all other names are skipped.
    for (const auto& entry : fs::directory_iterator(Runtime::StorageRoots::LocalFolder(), error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && MatchJsonFilename(name)) {
            Logger::DebugT(TAG, "Deleting .zip.json file: {0}", name);
            fs::remove(entry.path(), error);
        } else {
            Logger::DebugT(TAG, "Skipping file: {0}", name);
        }
    }
}

void AddonInfoParser::ClearBundledAddonInfoData()
{
    const auto bundled = Core::AppConfiguration::BundledAddonIdsRegex();
    if (!bundled)
        return;
    Logger::InfoT(TAG, "Clearing bundled addons .zip.json data.");
    std::set<std::string> remove;
    // The names to delete are chosen while the set is locked; the files are removed after the lock
    // is released.
    ChangeInstalledNames([&](std::set<std::string>& names) {
        std::set<std::string> keep;
        for (const std::string& name : names) {
            const auto parts = MatchJsonFilename(name);
            if (parts)
                (IsBundledId(parts->Id, *bundled) ? remove : keep).insert(name);
        }
        names = std::move(keep);
    });
    // No error code here, so a folder that cannot be listed or a file that cannot be removed
    // throws.
    for (const auto& entry : fs::directory_iterator(Runtime::StorageRoots::LocalFolder())) {
        const std::string name = entry.path().filename().string();
        if (remove.contains(name)) {
            Logger::InfoT(TAG, "Deleting .zip.json file: {0}", name);
            fs::remove(entry.path());
        } else {
            Logger::VerboseT(TAG, "Skipping file: {0}", name);
        }
    }
}

void AddonInfoParser::CreateAddonInfoForBundledAnimations(std::optional<fs::path> folder)
{
    // This folder becomes every record's RootFolderPath, so UriOfEntry gives package addresses
    // when it lies in the package.
    const fs::path root = folder.value_or(Runtime::StorageRoots::PackageFolder() / "Assets" / "Animations");
    const auto remembered = InstalledAddonInfoJSONFilenames();
    const auto bundled = Core::AppConfiguration::BundledAddonIdsRegex();
    struct Created {
        AddonInfo Info;
        std::string Filename;
    };
    std::map<std::string, Created> records;
    auto create = [&](const std::string& id, const std::string& filename) {
        Created& created = records[id];
        created.Info.AddonId = id;
        created.Info.RootFolderPath = root.string();
        created.Filename = filename;
    };
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root, error)) {
        const std::string name = entry.path().filename().string();
        const auto marker = entry.is_regular_file() ? MatchMarkerFilename(name) : std::nullopt;
        const std::string filename = CreateJsonFilenameFromMarker(name);
        // The first marker of an id sets its info name: "hat.1024.a.2.zip.sd" gives a record "hat"
        // saved as "hat.1024.a.2.zip.json", unless that name is already remembered.
        if (marker && !records.contains(marker->Id) && !remembered.contains(filename))
            create(marker->Id, filename);
    }
    for (const auto& animation : fs::directory_iterator(root, error)) {
        if (!animation.is_directory())
            continue;
        for (const auto& addon : fs::directory_iterator(animation.path(), error)) {
            const std::string id = addon.path().filename().string();
            if (!addon.is_directory())
                continue;
            // An add-on folder without a marker record is taken as version 1, and only when the
            // bundled pattern matches its id and that info name is not remembered.
            if (!records.contains(id)) {
                const std::string filename = CreateJsonFilename(id, 1);
                if (!bundled || !IsBundledId(id, *bundled) || remembered.contains(filename))
                    continue;
                create(id, filename);
            }
            for (const auto& file : fs::directory_iterator(addon.path(), error)) {
                if (!file.is_regular_file())
                    continue;
                const std::string name = file.path().filename().string();
                // The path "<animation>/<id>/<name>" follows the archive layout and always has
                // three names, so AddAnimationFrameCoords never throws for it here.
                const std::string path = Runtime::Format("{0}/{1}/{2}", animation.path().filename().string(), id, name);
                // The file is read only when ParseAddonInfoData asks for its bytes.
                ParseAddonInfoData(records[id].Info, name, path, [&file] {
                    std::ifstream stream(file.path(), std::ios::binary);
                    std::stringstream bytes;
                    bytes << stream.rdbuf();
                    return bytes.str();
                });
            }
        }
    }
    for (auto& [id, created] : records) {
        try {
            // FinishUp runs once per record, after all of its files; a throw skips only that
            // record.
            created.Info.FinishUp();
        } catch (const std::exception& e) {
            Logger::ErrorT(TAG, e, "Bundled add-on {0} cannot be recorded", id);
            continue;
        }
        // SaveToFile logs its own failure and returns false, which is not checked, so the next
        // record still goes on.
        SaveToFile(created.Info, created.Filename);
    }
}

} // namespace Veltrix::Parlora::Addons
