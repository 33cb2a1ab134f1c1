#pragma once

#include "game/Animations/FoodAnimation.h"

namespace Veltrix::Mimblet::Animations {

// Eating watermelon; preemptable from frame 96.
class WatermelonAnimation : public FoodAnimation {
public:
    WatermelonAnimation();
};

} // namespace Veltrix::Mimblet::Animations
