#pragma once

#include "game/Animations/IdleReactionAnimation.h"

namespace Veltrix::Mimblet::Animations {

// The character asks for food.
class HungryAnimation : public IdleReactionAnimation {
public:
    HungryAnimation();

protected:
    void NotifyFinished() override;
};

} // namespace Veltrix::Mimblet::Animations
