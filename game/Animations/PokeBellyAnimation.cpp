/*
 * A belly poke with the stomach sound at START_FRAME (2). A new poke restarts at frame 2 only once
 * frame 3 is reached, so pokes during frames 0..2 are ignored.
 */
#include "game/Animations/PokeBellyAnimation.h"

#include "game/Animations/Images.h"
#include "game/Animations/Sounds.h"

namespace Veltrix::Mimblet::Animations {

PokeBellyAnimation::PokeBellyAnimation() : BaseAnimation(Images::POKE_STOMACH) {}

void PokeBellyAnimation::OnEntry()
{
    BaseAnimation::OnEntry();
    LoadFrames({{Sounds::POKE_STOMACH, START_FRAME}}, START_FRAME);
}

void PokeBellyAnimation::Repeat()
{
    if (CurrentFrame() >= 3)
        JumpToFrame(START_FRAME, true);
}

} // namespace Veltrix::Mimblet::Animations
