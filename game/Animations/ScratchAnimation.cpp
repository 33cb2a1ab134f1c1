/*
 * The screen scratch has two intro stages, with sounds at frames 3 and 7, and a loop from
 * REPEAT_FRAME. Repeat holds each stage by jumping back to the start of that stage. CanPreempt
 * shields the scratch from foot and tail pokes only.
 */
#include "game/Animations/ScratchAnimation.h"

#include "game/Animations/Images.h"
#include "game/Animations/PokeFootLeftAnimation.h"
#include "game/Animations/PokeFootRightAnimation.h"
#include "game/Animations/PokeTailAnimation.h"
#include "game/Animations/Sounds.h"

namespace Veltrix::Mimblet::Animations {

ScratchAnimation::ScratchAnimation() : BaseAnimation(Images::SCRATCH) {}

void ScratchAnimation::OnEntry()
{
    BaseAnimation::OnEntry();
    LoadFrames({{Sounds::SCRATCH_INTRO, 3}, {Sounds::SCRATCH_INTRO_2, 7}, {Sounds::SCRATCH_LOOP, REPEAT_FRAME}}, 0);
}

void ScratchAnimation::Repeat()
{
    const int32_t frame = CurrentFrame();
    // Frame 5 jumps to 3, frame 10 to 7, and frame 20 to 13. Frames 0..2, 7, 8 and the last frame
    // do nothing.
    if (frame >= 3 && frame <= 6)
        JumpToFrame(3, true);
    else if (frame >= 9 && frame <= 12)
        JumpToFrame(7, true);
    else if (frame >= REPEAT_FRAME && frame < LastFrame())
        JumpToFrame(REPEAT_FRAME, true);
}

bool ScratchAnimation::CanPreempt(const BaseAnimation& next) const
{
    // The casts match subclasses of these three as well. Any other animation may interrupt.
    return !dynamic_cast<const PokeFootLeftAnimation*>(&next) && !dynamic_cast<const PokeFootRightAnimation*>(&next)
           && !dynamic_cast<const PokeTailAnimation*>(&next);
}

} // namespace Veltrix::Mimblet::Animations
