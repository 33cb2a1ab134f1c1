#pragma once

#include "game/Animations/FoodAnimation.h"

namespace Veltrix::Mimblet::Animations {

// Eating cake; preemptable after frame 93.
class CakeAnimation : public FoodAnimation {
public:
    CakeAnimation();
};

} // namespace Veltrix::Mimblet::Animations
