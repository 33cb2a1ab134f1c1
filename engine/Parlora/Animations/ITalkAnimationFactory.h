#pragma once

#include "engine/Parlora/Animations/ITalkAnimation.h"

#include <memory>

namespace Veltrix::Parlora::Animations {

// Makes the talk animation of a game state; making one reads and clears the recorded
// speech. Any thread.
class ITalkAnimationFactory {
public:
    virtual ~ITalkAnimationFactory() = default;
    virtual std::shared_ptr<ITalkAnimation> NewTalkAnimation() = 0;
};

} // namespace Veltrix::Parlora::Animations
