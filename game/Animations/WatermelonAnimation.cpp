/*
 * Watermelon eating: the WATERMELON image entry and sound, with the values 2 and 95 passed to
 * FoodAnimation.
 */
#include "game/Animations/WatermelonAnimation.h"

#include "game/Animations/Images.h"
#include "game/Animations/Sounds.h"

namespace Veltrix::Mimblet::Animations {

WatermelonAnimation::WatermelonAnimation() : FoodAnimation(Images::WATERMELON, Sounds::WATERMELON, 2, 95) {}

} // namespace Veltrix::Mimblet::Animations
