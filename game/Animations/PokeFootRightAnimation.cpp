/*
 * A right-foot poke with its sound at START_FRAME (3). A new poke restarts at frame 3 only from
 * frame 20 on, so pokes during frames 0..19 are ignored.
 */
#include "game/Animations/PokeFootRightAnimation.h"

#include "game/Animations/Images.h"
#include "game/Animations/Sounds.h"

namespace Veltrix::Mimblet::Animations {

PokeFootRightAnimation::PokeFootRightAnimation() : BaseAnimation(Images::POKE_FOOT_RIGHT) {}

void PokeFootRightAnimation::OnEntry()
{
    BaseAnimation::OnEntry();
    LoadFrames({{Sounds::POKE_FOOT_RIGHT, START_FRAME}}, START_FRAME);
}

void PokeFootRightAnimation::Repeat()
{
    if (CurrentFrame() >= 20)
        JumpToFrame(START_FRAME, true);
}

} // namespace Veltrix::Mimblet::Animations
