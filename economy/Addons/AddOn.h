#pragma once

#include "economy/Addons/AddonInfo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Veltrix::Parlora::Addons {

// One wearable add-on of the store catalogue. So far only what the engine reads to draw it.
class AddOn {
public:
    const std::string& Id() const { return id; }
    void SetId(std::string value) { id = std::move(value); }
    // Drawing order of the add-on's images over the character.
    int32_t Z() const { return z; }
    void SetZ(int32_t value) { z = value; }
    // The installed add-on's frames; null when not loaded.
    const std::shared_ptr<const AddonInfo>& AnimationFrames() const { return animationFrames; }
    void SetAnimationFrames(std::shared_ptr<const AddonInfo> value) { animationFrames = std::move(value); }

private:
    std::string id;
    int32_t z = 0;
    std::shared_ptr<const AddonInfo> animationFrames;
};

} // namespace Veltrix::Parlora::Addons
