#pragma once

#include "game/Animations/FoodAnimation.h"

namespace Veltrix::Mimblet::Animations {

// Eating a chili pepper; preemptable after frame 110.
class ChiliAnimation : public FoodAnimation {
public:
    ChiliAnimation();
};

} // namespace Veltrix::Mimblet::Animations
