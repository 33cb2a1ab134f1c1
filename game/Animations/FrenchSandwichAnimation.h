#pragma once

#include "game/Animations/FoodAnimation.h"

namespace Veltrix::Mimblet::Animations {

// Eating a French sandwich; preemptable after frame 60.
class FrenchSandwichAnimation : public FoodAnimation {
public:
    FrenchSandwichAnimation();
};

} // namespace Veltrix::Mimblet::Animations
