/*
 * A left-foot poke with its sound at START_FRAME (3). A new poke restarts at frame 3 only from
 * frame 20 on, so pokes during frames 0..19 are ignored.
 */
#include "game/Animations/PokeFootLeftAnimation.h"

#include "game/Animations/Images.h"
#include "game/Animations/Sounds.h"

namespace Veltrix::Mimblet::Animations {

PokeFootLeftAnimation::PokeFootLeftAnimation() : BaseAnimation(Images::POKE_FOOT_LEFT) {}

void PokeFootLeftAnimation::OnEntry()
{
    BaseAnimation::OnEntry();
    LoadFrames({{Sounds::POKE_FOOT_LEFT, START_FRAME}}, START_FRAME);
}

void PokeFootLeftAnimation::Repeat()
{
    if (CurrentFrame() >= 20)
        JumpToFrame(START_FRAME, true);
}

} // namespace Veltrix::Mimblet::Animations
