#pragma once

#include "economy/Addons/AddonAnimationCoords.h"
#include "economy/Addons/AddonAnimationInfo.h"

#include <nlohmann/json_fwd.hpp>

#include <QUrl>

#include <map>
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
