#pragma once

#include "economy/Addons/AddonFrame.h"

#include <string>
#include <vector>

namespace Veltrix::Parlora::Addons {

struct Addon;

// A packaged add-on's frames for one character animation.
struct AddonAnimation {
    // FolderPath is "/Assets/1024_Mim2/addons/<add-on>/<animation>/<add-on>/".
    AddonAnimation(std::string name, const Addon& owner);

    std::string Name;
    std::vector<AddonFrame> Frames;
    std::string FolderPath;
};

} // namespace Veltrix::Parlora::Addons
