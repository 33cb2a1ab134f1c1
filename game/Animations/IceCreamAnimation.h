#pragma once

#include "game/Animations/FoodAnimation.h"

namespace Veltrix::Mimblet::Animations {

// Eating ice cream; preemptable after frame 100.
class IceCreamAnimation : public FoodAnimation {
public:
    IceCreamAnimation();
};

} // namespace Veltrix::Mimblet::Animations
