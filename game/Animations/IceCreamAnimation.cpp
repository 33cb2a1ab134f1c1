/*
 * Ice cream food animation: its sound is on frame 1, and it is preemptable after frame 100.
 */
#include "game/Animations/IceCreamAnimation.h"

#include "game/Animations/Images.h"
#include "game/Animations/Sounds.h"

namespace Veltrix::Mimblet::Animations {

IceCreamAnimation::IceCreamAnimation() : FoodAnimation(Images::ICE_CREAM, Sounds::ICE_CREAM, 1, 100) {}

} // namespace Veltrix::Mimblet::Animations
