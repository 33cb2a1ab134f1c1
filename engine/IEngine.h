#pragma once

#include "engine/AnimationIndexReader.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Veltrix::Core {

namespace Animations {
class AnimationBase;
}

// The character engine as animations and game states see it.
class IEngine {
public:
    virtual ~IEngine() = default;

    // The decoded frame size in pixels; 0 before set-up.
    virtual int32_t VideoHeight() const = 0;
    // Every animation of the index by name.
    virtual const AnimationDescriptionMap& GetAnimationDescriptions() const = 0;
    // The description of `name`, or null when the index has none.
    virtual std::shared_ptr<Animations::VideoAnimationDescription> GetAnimationDescription(const std::string& name) const = 0;
    // Requests `animation` as the main animation, or as an auxiliary one laid over it;
    // false when refused. Any thread.
    virtual bool PlayAnimation(const std::shared_ptr<Animations::AnimationBase>& animation, bool aux) = 0;
    // Ends `animation` on the next tick; false when it is neither current nor playing as
    // an auxiliary animation. Any thread.
    virtual bool EndAnimation(const std::shared_ptr<Animations::AnimationBase>& animation) = 0;
};

} // namespace Veltrix::Core
