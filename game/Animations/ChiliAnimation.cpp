/*
 * Chili food animation: its sound is on frame 5, and it is preemptable after frame 110.
 */
#include "game/Animations/ChiliAnimation.h"

#include "game/Animations/Images.h"
#include "game/Animations/Sounds.h"

namespace Veltrix::Mimblet::Animations {

ChiliAnimation::ChiliAnimation() : FoodAnimation(Images::CHILI, Sounds::CHILI, 5, 110) {}

} // namespace Veltrix::Mimblet::Animations
