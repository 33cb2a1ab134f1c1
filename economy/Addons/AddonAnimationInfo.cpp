/*
 * Fills an animation's frame URIs so they line up one for one with its coordinate lines, using up
 * the image list the caller passes in.
 */
#include "economy/Addons/AddonAnimationInfo.h"

#include "runtime/Exceptions.h"

#include <algorithm>
#include <string>

namespace Veltrix::Parlora::Addons {

void AddonAnimationInfo::SyncCoordsAndUris(std::vector<QUrl>& images, const QUrl& defaultFrameUri,
                                           const AddonAnimationCoords& defaultFrameCoords)
{
    // Frame images are named so that their path order is their frame order.
    std::ranges::sort(images, [](const QUrl& a, const QUrl& b) {
        // The comparison is plain string order, so "f10.png" sorts before "f2.png" unless the
        // numbers are zero-padded.
        return a.path().toStdString() < b.path().toStdString();
    });
    AddonAnimationFrameUris.clear();
    std::size_t image = 0;
    for (AddonAnimationCoords& coords : AddonAnimationFrameCoords) {
        // A placeholder line takes no archive image, so the image index does not advance.
        if (coords == AddonAnimationCoords::PlaceholderForDefault()) {
            coords = defaultFrameCoords;
            AddonAnimationFrameUris.push_back(defaultFrameUri);
            continue;
        }
        if (images.empty())
            throw Runtime::FormatException("Add-on animation has coordinates but no frame images");
        AddonAnimationFrameUris.push_back(images[std::min(image, images.size() - 1)]);
        image = std::min(image + 1, images.size());
    }
    images.clear();
}

} // namespace Veltrix::Parlora::Addons
