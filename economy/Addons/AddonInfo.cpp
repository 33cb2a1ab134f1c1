/*
 * Turns the entry paths of an extracted add-on archive into addresses, collects them per animation
 * in AddonInfo, aligns images with coordinates, and converts the record to and from JSON.
 * Extraction calls AddAnimationFrameUri, AddAnimationFrameCoords and the sound and responses
 * setters once per entry, in any order. FinishUp must run after the last entry, because it needs
 * the default frame's address and coordinates from all of them. UnalignedFrameUris is the state
 * shared between those calls and FinishUp, which empties it. The JSON readers start from a default
 * record and overwrite only members that are present and not null.
 */
#include "economy/Addons/AddonInfo.h"

#include "runtime/Exceptions.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <optional>

#include <string_view>

namespace Veltrix::Parlora::Addons {

namespace {

// An empty address is written as null, so that UriFromJson gives an empty address back for it.
nlohmann::json UriToJson(const QUrl& uri)
{
    if (uri.isEmpty())
        return nullptr;
    return uri.toString().toStdString();
}

// A missing or null member gives an empty address; a member that is not text makes get throw
// nlohmann::json::type_error.
QUrl UriFromJson(const nlohmann::json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return {};
    return QUrl(QString::fromStdString(it->get<std::string>()));
}

// A coordinate the writer could not express (an infinite placeholder) is stored as null;
// one too large for a double (1e999) reads as 0 too, never as an infinite position.
double CoordinateFromJson(const nlohmann::json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return 0;
    const double value = it->get<double>();
    return std::isfinite(value) ? value : 0;
}

// A missing or null member leaves the target as it is, which after the reset in from_json is its
// default; a member of the wrong type throws from get_to.
template <typename T>
void ReadIfPresent(const nlohmann::json& json, const char* key, T& target)
{
    const auto it = json.find(key);
    if (it != json.end() && !it->is_null())
        it->get_to(target);
}

// The first name of an entry path.
std::string FirstName(const std::string& entryPath)
{
    // Without a '/' the whole path comes back, since find gives npos: "sounds" stays "sounds",
    // while "wave/hat/1.png" gives "wave".
    return entryPath.substr(0, entryPath.find('/'));
}

} // namespace

QUrl AddonInfo::UriOfEntry(const std::string& entryPath) const
{
    // The app's pictures are loaded by app address, which the storage layer checks: an
    // add-on below the local folder or the package is addressed that way.
    const std::filesystem::path root = std::filesystem::path(RootFolderPath).lexically_normal();
    // The root's path below a folder, with a trailing "/", or none. For local folder L and root
    // L/Addons this gives "Addons/". A root equal to L gives "." and so an empty prefix. A root
    // elsewhere gives a path starting "..", and an empty result means no relative path exists;
    // both give none.
    const auto below = [&](const std::filesystem::path& folder) -> std::optional<std::string> {
        const std::string relative = root.lexically_relative(folder.lexically_normal()).generic_string();
        if (relative.empty() || relative.starts_with(".."))
            return std::nullopt;
        return relative == "." ? std::string() : relative + "/";
    };
    // The local folder is tried first, so a root below both folders is addressed as local data.
    if (const auto local = below(Runtime::StorageRoots::LocalFolder()))
        return QUrl(QString::fromStdString("ms-appdata:///local/" + *local + entryPath));
    if (const auto package = below(Runtime::StorageRoots::PackageFolder()))
        return QUrl(QString::fromStdString("ms-appx:///" + *package + entryPath));
    // Neither folder holds the root, so this is a plain file URI, joined with "/" as entry paths
    // are.
    return QUrl::fromLocalFile(QString::fromStdString(RootFolderPath + "/" + entryPath));
}

std::optional<std::filesystem::path> AddonInfo::PathOfUri(const QUrl& uri)
{
    if (uri.isEmpty())
        return std::nullopt;
    if (uri.isLocalFile())
        return std::filesystem::path(uri.toLocalFile().toStdString());
    const std::string address = uri.toString().toStdString();
    if (!Runtime::StorageAddress::IsAppAddress(address))
        return std::nullopt;
    try {
        return Runtime::StorageAddress::ToPath(address);
    } catch (const std::exception&) {
        return std::nullopt; // refused: it would lead out of its root
    }
}

void AddonInfo::AddAnimationFrameUri(const std::string& entryPath)
{
    const QUrl uri = UriOfEntry(entryPath);
    const std::string key = FirstName(entryPath);
    // Each image under "default/" replaces the one before, so the last one listed becomes the
    // default frame.
    if (key == "default")
        DefaultFrameUri = uri;
    // operator[] creates the animation before any coordinates arrive, so FinishUp also visits
    // animations that have only images.
    AddonAnimations[key];
    UnalignedFrameUris[key].push_back(uri);
}

void AddonInfo::AddAnimationFrameCoords(const std::string& entryPath, const AddonAnimationCoords& coords)
{
    const auto first = entryPath.find('/');
    // Needs two '/': "wave/hat/coordsIpad.csv" is accepted under "wave", while "coordsIpad.csv" or
    // "wave/coordsIpad.csv" throws.
    if (first == std::string::npos || entryPath.find('/', first + 1) == std::string::npos)
        throw Runtime::FormatException("Add-on coordinates outside an animation's add-on folder: " + entryPath);
    AddonAnimations[FirstName(entryPath)].AddonAnimationFrameCoords.push_back(coords);
}

void AddonInfo::CreateSoundUriFromEntry(const std::string& entryPath)
{
    SoundUri = UriOfEntry(entryPath);
}

void AddonInfo::CreateResponsesUriFromEntry(const std::string& entryPath)
{
    ResponsesUri = UriOfEntry(entryPath);
}

void AddonInfo::FinishUp()
{
    for (auto& [name, animation] : AddonAnimations)
        animation.SyncCoordsAndUris(UnalignedFrameUris[name], DefaultFrameUri, DefaultFrameCoords);
    UnalignedFrameUris.clear();
}

void to_json(nlohmann::json& json, const AddonAnimationCoords& coords)
{
    json = {{"X", coords.X}, {"Y", coords.Y}, {"Z", coords.Z}};
}

void from_json(const nlohmann::json& json, AddonAnimationCoords& coords)
{
    // Each coordinate goes through CoordinateFromJson, so a missing, null or non-finite one
    // becomes 0.
    coords = {CoordinateFromJson(json, "X"), CoordinateFromJson(json, "Y"), CoordinateFromJson(json, "Z")};
}

void to_json(nlohmann::json& json, const AddonAnimationInfo& info)
{
    nlohmann::json uris = nlohmann::json::array();
    for (const QUrl& uri : info.AddonAnimationFrameUris)
        uris.push_back(UriToJson(uri));
    json = {{"AddonAnimationFrameCoords", info.AddonAnimationFrameCoords}, {"AddonAnimationFrameUris", std::move(uris)}};
}

void from_json(const nlohmann::json& json, AddonAnimationInfo& info)
{
    // Reset first, so a missing member gets its default instead of what the target held before.
    info = {};
    ReadIfPresent(json, "AddonAnimationFrameCoords", info.AddonAnimationFrameCoords);
    const auto uris = json.find("AddonAnimationFrameUris");
    if (uris == json.end() || uris->is_null())
        return;
    for (const auto& uri : *uris)
        info.AddonAnimationFrameUris.push_back(uri.is_null() ? QUrl() : QUrl(QString::fromStdString(uri.get<std::string>())));
}

void to_json(nlohmann::json& json, const AddonInfo& info)
{
    json = {{"AddonId", info.AddonId},
            {"SoundUri", UriToJson(info.SoundUri)},
            {"ResponsesUri", UriToJson(info.ResponsesUri)},
            {"Responses", info.Responses},
            {"DefaultFrameUri", UriToJson(info.DefaultFrameUri)},
            {"DefaultFrameCoords", info.DefaultFrameCoords},
            {"AddonAnimations", info.AddonAnimations},
            {"RootFolderPath", info.RootFolderPath}};
}

void from_json(const nlohmann::json& json, AddonInfo& info)
{
    // The fallback frame and the unaligned images are never read, so they stay empty after the
    // reset.
    info = {};
    ReadIfPresent(json, "AddonId", info.AddonId);
    info.SoundUri = UriFromJson(json, "SoundUri");
    info.ResponsesUri = UriFromJson(json, "ResponsesUri");
    ReadIfPresent(json, "Responses", info.Responses);
    info.DefaultFrameUri = UriFromJson(json, "DefaultFrameUri");
    ReadIfPresent(json, "DefaultFrameCoords", info.DefaultFrameCoords);
    ReadIfPresent(json, "AddonAnimations", info.AddonAnimations);
    ReadIfPresent(json, "RootFolderPath", info.RootFolderPath);
}

} // namespace Veltrix::Parlora::Addons
