#pragma once

#include "economy/Addons/AddonAnimationCoords.h"
#include "economy/Addons/AddonAnimationInfo.h"

#include <QUrl>

#include <map>
#include <string>

namespace Veltrix::Parlora::Addons {

// What one installed add-on draws. An empty URI means none.
struct AddonInfo {
    std::string AddonId;
    QUrl DefaultFrameUri;
    AddonAnimationCoords DefaultFrameCoords;
    QUrl FallbackFrameUri;
    AddonAnimationCoords FallbackFrameCoords;
    // Character animation name -> the add-on's frames for it.
    std::map<std::string, AddonAnimationInfo> AddonAnimations;
};

} // namespace Veltrix::Parlora::Addons
