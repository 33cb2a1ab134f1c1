/*
 * Cake food animation: its sound is on frame 6, and it is preemptable after frame 93.
 */
#include "game/Animations/CakeAnimation.h"

#include "game/Animations/Images.h"
#include "game/Animations/Sounds.h"

namespace Veltrix::Mimblet::Animations {

CakeAnimation::CakeAnimation() : FoodAnimation(Images::CAKE, Sounds::CAKE, 6, 93) {}

} // namespace Veltrix::Mimblet::Animations
