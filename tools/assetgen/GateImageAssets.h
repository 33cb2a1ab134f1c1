#pragma once

#include "tools/assetgen/UiImageAssets.h"

#include <vector>

namespace AssetGen {

// The pictures of the parental gates that no theme value names: the child lock's clear
// button and the age gate's scroll arrows.
class GateImageAssets
{
public:
    // Every picture, in a fixed order (files under Assets/UI).
    static std::vector<UiImageAssets::Picture> All();
};

} // namespace AssetGen
