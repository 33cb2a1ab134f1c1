/*
 * A yawn built from the YAWN image entry and sound, with the value 1 passed to
 * IdleReactionAnimation.
 */
#include "game/Animations/YawnAnimation.h"

#include "game/Animations/Images.h"
#include "game/Animations/Sounds.h"

namespace Veltrix::Mimblet::Animations {

YawnAnimation::YawnAnimation() : IdleReactionAnimation(Images::YAWN, Sounds::YAWN, 1) {}

} // namespace Veltrix::Mimblet::Animations
