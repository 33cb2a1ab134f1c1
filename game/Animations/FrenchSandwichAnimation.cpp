/*
 * French sandwich food animation: its sound is on frame 5, and it is preemptable after frame 60.
 */
#include "game/Animations/FrenchSandwichAnimation.h"

#include "game/Animations/Images.h"
#include "game/Animations/Sounds.h"

namespace Veltrix::Mimblet::Animations {

FrenchSandwichAnimation::FrenchSandwichAnimation() : FoodAnimation(Images::FRENCH_SANDWICH, Sounds::FRENCH_SANDWICH, 5, 60) {}

} // namespace Veltrix::Mimblet::Animations
