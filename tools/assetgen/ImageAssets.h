#pragma once

#include <QImage>

namespace AssetGen {

class PuppetRenderer;

// The still pictures the app shows besides the video: the splash screens, the closing
// still of recorded clips and the listening badge.
class ImageAssets
{
public:
    static QImage SplashPortrait();                         // 720 x 1280
    static QImage SplashWide();                             // 1280 x 720
    static QImage ClosingStill(const PuppetRenderer& renderer);  // the video size
    static QImage ListenBadge();                            // 200 x 200, transparent corners
};

} // namespace AssetGen
