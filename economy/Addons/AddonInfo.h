#pragma once

#include "economy/Addons/AddonAnimationCoords.h"
#include "economy/Addons/AddonAnimationInfo.h"

#include <nlohmann/json_fwd.hpp>

#include <QUrl>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Veltrix::Parlora::Addons {

// What one installed add-on draws. An empty URI means none. Every URI points into
// RootFolderPath, the folder the add-on's archive was extracted into.
struct AddonInfo {
    std::string AddonId;
    // A sound of the archive and its responses text file with the file's lines.
    QUrl SoundUri;
    QUrl ResponsesUri;
    std::vector<std::string> Responses;
    QUrl DefaultFrameUri;
    AddonAnimationCoords DefaultFrameCoords;
    // Filled by the engine when neither the animation nor a default frame is available;
    // never stored in the info file.
    QUrl FallbackFrameUri;
    AddonAnimationCoords FallbackFrameCoords;
    // Character animation name -> the add-on's frames for it.
    std::map<std::string, AddonAnimationInfo> AddonAnimations;
    std::string RootFolderPath;
    // Animation name -> its frame images as the archive listed them, until FinishUp
    // aligns them; never stored.
    std::map<std::string, std::vector<QUrl>> UnalignedFrameUris;

    // The address of an entry of the add-on's archive, RootFolderPath "/" the entry path:
    // an app address ("ms-appdata:///local/...", "ms-appx:///...") when the root lies in
    // the local folder or the package, else a file URI.
    QUrl UriOfEntry(const std::string& entryPath) const;
    // The file an address of a record names; none for an empty one, another scheme, or an
    // app address that would lead out of its root.
    static std::optional<std::filesystem::path> PathOfUri(const QUrl& uri);
    // A frame image of the animation named by the path's first folder ("default" also
    // makes it the default frame).
    void AddAnimationFrameUri(const std::string& entryPath);
    // One coordinate line of the animation named by the path's first folder. The path
    // needs at least three names (animation, add-on, file); throws
    // Runtime::FormatException otherwise.
    void AddAnimationFrameCoords(const std::string& entryPath, const AddonAnimationCoords& coords);
    void CreateSoundUriFromEntry(const std::string& entryPath);
    void CreateResponsesUriFromEntry(const std::string& entryPath);
    // Aligns every animation's images with its coordinates, once after the last entry.
    void FinishUp();
};

// The add-on's info file: one JSON object with the members named as the fields above
// (URIs as text or null; no fallback frame). Reading throws nlohmann::json::exception for
// text of another shape.
void to_json(nlohmann::json& json, const AddonAnimationCoords& coords);
void from_json(const nlohmann::json& json, AddonAnimationCoords& coords);
void to_json(nlohmann::json& json, const AddonAnimationInfo& info);
void from_json(const nlohmann::json& json, AddonAnimationInfo& info);
void to_json(nlohmann::json& json, const AddonInfo& info);
void from_json(const nlohmann::json& json, AddonInfo& info);

} // namespace Veltrix::Parlora::Addons
