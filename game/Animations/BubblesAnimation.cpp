/*
 * Bubbles food animation: its sound is on frame 4, and it is preemptable after frame 101.
 */
#include "game/Animations/BubblesAnimation.h"

#include "game/Animations/Images.h"
#include "game/Animations/Sounds.h"

namespace Veltrix::Mimblet::Animations {

BubblesAnimation::BubblesAnimation() : FoodAnimation(Images::BUBBLES, Sounds::BUBBLES, 4, 101) {}

} // namespace Veltrix::Mimblet::Animations
