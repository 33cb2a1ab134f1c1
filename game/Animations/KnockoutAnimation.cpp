/*
 * Plays the knockout on a third head poke, with the knockout sound at frame 5 and a random slap
 * from PokeHeadAnimation at START_FRAME. Repeat restarts the fall only outside frames 15..77.
 */
#include "game/Animations/KnockoutAnimation.h"

#include "game/Animations/Images.h"
#include "game/Animations/PokeHeadAnimation.h"
#include "game/Animations/Sounds.h"

namespace Veltrix::Mimblet::Animations {

KnockoutAnimation::KnockoutAnimation() : BaseAnimation(Images::KNOCKOUT) {}

void KnockoutAnimation::OnEntry()
{
    BaseAnimation::OnEntry();
    LoadFrames({{Sounds::POKE_KNOCKOUT, 5}, {PokeHeadAnimation::RandomSlapSound(), START_FRAME}}, START_FRAME);
}

void KnockoutAnimation::Repeat()
{
    const int32_t frame = CurrentFrame();
    // Frame 40 ignores the poke. Frame 80 draws a new slap and restarts at frame 1.
    if ((frame >= 2 && frame <= 14) || frame >= 78) {
        // The START_FRAME sound is replaced before the jump, so each restart can play a different
        // slap.
        SetSound(PokeHeadAnimation::RandomSlapSound(), START_FRAME);
        JumpToFrame(START_FRAME, true);
    }
}

bool KnockoutAnimation::CanPreempt(const BaseAnimation&) const
{
    return CurrentFrame() < 15 || CurrentFrame() > 77;
}

} // namespace Veltrix::Mimblet::Animations
