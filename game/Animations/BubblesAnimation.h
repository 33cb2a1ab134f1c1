#pragma once

#include "game/Animations/FoodAnimation.h"

namespace Veltrix::Mimblet::Animations {

// Blowing soap bubbles; preemptable after frame 101.
class BubblesAnimation : public FoodAnimation {
public:
    BubblesAnimation();
};

} // namespace Veltrix::Mimblet::Animations
