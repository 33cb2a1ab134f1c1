#pragma once

#include "game/Animations/IdleReactionAnimation.h"

namespace Veltrix::Mimblet::Animations {

// The character blinks; the microphone stays on.
class BlinkAnimation : public IdleReactionAnimation {
public:
    BlinkAnimation();
};

} // namespace Veltrix::Mimblet::Animations
