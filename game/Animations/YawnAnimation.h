#pragma once

#include "game/Animations/IdleReactionAnimation.h"

namespace Veltrix::Mimblet::Animations {

// The character yawns.
class YawnAnimation : public IdleReactionAnimation {
public:
    YawnAnimation();
};

} // namespace Veltrix::Mimblet::Animations
