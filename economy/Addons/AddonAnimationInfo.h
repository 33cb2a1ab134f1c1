#pragma once

#include "economy/Addons/AddonAnimationCoords.h"

#include <QUrl>

#include <vector>

namespace Veltrix::Parlora::Addons {

// An add-on's frames for one character animation: image i is drawn at coordinates i.
struct AddonAnimationInfo {
    std::vector<AddonAnimationCoords> AddonAnimationFrameCoords;
    std::vector<QUrl> AddonAnimationFrameUris;

    // Pairs every coordinate line with one of `images` (the frame images as an archive
    // listed them, emptied here): the images in path order, one per line,
    // the last one again once they run out; a placeholder line takes the default frame at
    // the default coordinates. Images beyond the lines are dropped. Throws
    // Runtime::FormatException when a line needs an image and there is none.
    void SyncCoordsAndUris(std::vector<QUrl>& images, const QUrl& defaultFrameUri,
                           const AddonAnimationCoords& defaultFrameCoords);
};

} // namespace Veltrix::Parlora::Addons
