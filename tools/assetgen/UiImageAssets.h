#pragma once

#include <QImage>
#include <QMargins>

#include <string>
#include <vector>

namespace AssetGen {

// The pictures of the UI controls, in the character's soft, rounded style: nine-patch
// panels and buttons (a one-pixel border of exact opaque black markers: top and left
// runs the stretching bands, bottom and right runs the content area), the switch's
// parts, the progress bar's strip and overlay, and round buttons.
class UiImageAssets
{
public:
    struct Picture {
        std::string File;   // under Assets/UI
        QImage Image;
    };

    // Every picture, in a fixed order.
    static std::vector<Picture> All();

    // A nine-patch of `inner` (the picture without its border): the bands that stretch
    // start at `stretch.left()`/`stretch.top()` and end `stretch.right()`/
    // `stretch.bottom()` pixels before the far edges; the content area likewise.
    static QImage NinePatch(const QImage& inner, QMargins stretch, QMargins content);
};

} // namespace AssetGen
