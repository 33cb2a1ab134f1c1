#pragma once

#include <QImage>

#include <string>
#include <vector>

namespace AssetGen {

// The ads' pictures: the banner shown while no ad network can be asked (6.4 : 1, the
// strip's shape) and the small "Ad" labels beside the banner (one hanging below a strip
// at the top, one standing on a strip docked at the bottom); and, in the framework's
// pictures, the button that plays a rewarded clip.
class AdImageAssets
{
public:
    struct Picture {
        std::string File;   // under Assets/Ads
        QImage Image;
    };

    // Every picture, in a fixed order.
    static std::vector<Picture> All();
    // The framework's pictures (File under Parlora/Images), in a fixed order.
    static std::vector<Picture> FrameworkPictures();
    static QImage VideoClipButton();
    static QImage OfflineBanner();
    // `hanging`: rounded at the bottom (below the banner), else at the top.
    static QImage AdLabel(bool hanging);
};

} // namespace AssetGen
