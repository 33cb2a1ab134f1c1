/*
 * A ten-frame noise animation carrying one of two sounds on frame 0. The variant is taken modulo
 * 2, so 3 picks the second sound and 4 the first.
 */
#include "game/Animations/DumpsterAnimation.h"

namespace Veltrix::Mimblet::Animations {

DumpsterAnimation::DumpsterAnimation(int32_t variant) : AnimationBase("dumpster"), variant(variant % 2)
{
    SetKillListener(true);
    animationElements.resize(FrameCountOfNoise);
    SetSound(SOUNDS[static_cast<size_t>(this->variant)], 0);
}

void DumpsterAnimation::Reset(int32_t newVariant)
{
    // Does nothing before the animation has started.
    if (!Started())
        return;
    StopAllSounds();
    variant = newVariant % 2;
    SetCurrentFrame(0);
    SetSound(SOUNDS[static_cast<size_t>(variant)], 0);
}

} // namespace Veltrix::Mimblet::Animations
