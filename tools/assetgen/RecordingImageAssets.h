#pragma once

#include <QImage>

#include <string>
#include <vector>

namespace AssetGen {

// The pictures of the clip recording screens: the gallery button, and the preview's
// stop and the player's replay buttons (the record button's pictures are the main page's).
class RecordingImageAssets
{
public:
    struct Picture {
        std::string File;   // under Assets
        QImage Image;
    };

    // Every picture, in a fixed order.
    static std::vector<Picture> All();
};

} // namespace AssetGen
