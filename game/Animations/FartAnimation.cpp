/*
 * Picks one of three sounds at random each time the animation reaches frame 5, and loops frames
 * 7–8 as many times as that sound asks. A repeated touch jumps back to frame 5.
 */
#include "game/Animations/FartAnimation.h"

#include "engine/Utils/Util.h"
#include "game/Animations/Images.h"
#include "game/Animations/Sounds.h"

#include <array>
#include <random>

namespace Veltrix::Mimblet::Animations {

namespace {

struct FartSound {
    const char* File;
    int32_t Loops;
};

// Loops 5 gives five passes over frames 7–8: four jumps back from frame 9, then the animation
// plays on.
constexpr std::array Farts{FartSound{Sounds::FART_1, 5}, FartSound{Sounds::FART_2, 1}, FartSound{Sounds::FART_3, 5}};

} // namespace

FartAnimation::FartAnimation() : BaseAnimation(Images::FART) {}

void FartAnimation::ChooseSound()
{
    std::uniform_int_distribution<size_t> pick(0, Farts.size() - 1);
    const FartSound& fart = Farts[Veltrix::Utils::Util::rand(pick)];
    SetSound(fart.File, REPEAT_FRAME);
    fartLoopsLeft = fart.Loops;
}

void FartAnimation::OnEntry()
{
    BaseAnimation::OnEntry();
    LoadFrames({}, 0);
    ChooseSound();
}

void FartAnimation::OnPreCycle(int32_t frame)
{
    BaseAnimation::OnPreCycle(frame);
    // Cleared each cycle, so Repeat acts at most once per frame.
    repeatRequested = false;
    // One-shot: the first early cycle jumps to frame 5 and turns the flag off.
    if (frame < REPEAT_FRAME && SkipInitialFrames) {
        SkipInitialFrames = false;
        SetCurrentFrame(REPEAT_FRAME);
    } else if (frame == LOOP_END + 1 && fartLoopsLeft > 1) {
        --fartLoopsLeft;
        SetCurrentFrame(LOOP_START);
    }
    // Landing on frame 5, whether by playing on or by the skip above, picks a fresh sound and
    // resets the loop count.
    if (CurrentFrame() == REPEAT_FRAME)
        ChooseSound();
}

void FartAnimation::Repeat()
{
    if (repeatRequested)
        return;
    // Ignored on frame 0 and on the last frame.
    if (CurrentFrame() > 0 && CurrentFrame() < LastFrame()) {
        repeatRequested = true;
        JumpToFrame(REPEAT_FRAME, true);
    }
}

} // namespace Veltrix::Mimblet::Animations
