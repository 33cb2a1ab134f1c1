#pragma once

#include "economy/Addons/AddonAnimationCoords.h"

#include <QUrl>

#include <vector>

namespace Veltrix::Parlora::Addons {

// An add-on's frames for one character animation: image i is drawn at coordinates i.
struct AddonAnimationInfo {
    std::vector<AddonAnimationCoords> AddonAnimationFrameCoords;
    std::vector<QUrl> AddonAnimationFrameUris;
};

} // namespace Veltrix::Parlora::Addons
