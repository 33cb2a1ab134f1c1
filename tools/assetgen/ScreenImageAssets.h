#pragma once

#include "tools/assetgen/UiImageAssets.h"

#include <vector>

namespace AssetGen {

// Pictures the app's theme names for screens that had none: the tick before each line of
// the how-to-play page.
class ScreenImageAssets
{
public:
    // Every picture, in a fixed order (files under Assets/UI).
    static std::vector<UiImageAssets::Picture> All();
};

} // namespace AssetGen
