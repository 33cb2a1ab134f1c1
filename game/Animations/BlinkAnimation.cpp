/*
 * Plays the blink entry as an idle reaction without sound, with the kill listener off.
 */
#include "game/Animations/BlinkAnimation.h"

#include "game/Animations/Images.h"

namespace Veltrix::Mimblet::Animations {

BlinkAnimation::BlinkAnimation() : IdleReactionAnimation(Images::BLINK, {}, 0)
{
    SetKillListener(false);
}

} // namespace Veltrix::Mimblet::Animations
