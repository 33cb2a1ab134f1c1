#pragma once

#include "economy/Addons/AddonAnimation.h"

#include <map>
#include <memory>
#include <string>

namespace Veltrix::Parlora::Addons {

// An add-on that ships inside the package, with its frames per character animation.
struct Addon {
    Addon(std::string name, std::string framePrefix) : Name(std::move(name)), FramePrefix(std::move(framePrefix)) {}

    std::string Name;
    // Start of every frame image's file name.
    std::string FramePrefix;
    std::map<std::string, std::shared_ptr<AddonAnimation>> Animations;
};

} // namespace Veltrix::Parlora::Addons
