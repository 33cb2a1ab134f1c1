#pragma once

#include <QImage>

#include <string>
#include <vector>

namespace AssetGen {

// The icons of the progress views that the sharing list of a recording opens: saving to
// the Videos folder, uploading and sharing.
class SharingImageAssets
{
public:
    struct Picture {
        std::string File;   // under Parlora/Images
        QImage Image;
    };

    static std::vector<Picture> All();
};

} // namespace AssetGen
