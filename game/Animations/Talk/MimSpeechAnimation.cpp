/*
 * Builds the speech animation from the TALK entry for the mouth and the LISTEN entry for
 * listening.
 */
#include "game/Animations/Talk/MimSpeechAnimation.h"

#include "game/Animations/Images.h"

namespace Veltrix::Mimblet::Animations::Talk {

MimSpeechAnimation::MimSpeechAnimation() : DefaultSpeechAnimation(Images::TALK, Images::LISTEN) {}

} // namespace Veltrix::Mimblet::Animations::Talk
