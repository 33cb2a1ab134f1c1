/*
 * A tail poke whose sound alternates between two files across pokes. The alternation is kept in
 * one process-wide atomic index rather than in each instance. On reaching SOUND_FRAME, OnPreCycle
 * sets that frame's sound from the index and then flips the index. ResetSound puts the index back
 * to the first sound.
 */
#include "game/Animations/PokeTailAnimation.h"

#include "game/Animations/Images.h"
#include "game/Animations/Sounds.h"

#include <atomic>

namespace Veltrix::Mimblet::Animations {

namespace {

// Flipped on the UI thread, reset from wherever a game animation enters.
std::atomic<int32_t>& SoundIndexValue()
{
    static std::atomic<int32_t> index = 0;
    return index;
}

} // namespace

PokeTailAnimation::PokeTailAnimation() : BaseAnimation(Images::POKE_TAIL) {}

int32_t PokeTailAnimation::SoundIndex() { return SoundIndexValue().load(); }

// (i + 1) % 2 keeps the index within 0..1, so 0 becomes 1 and 1 becomes 0.
void PokeTailAnimation::UpdateSound() { SoundIndexValue().store((SoundIndexValue().load() + 1) % 2); }

void PokeTailAnimation::ResetSound() { SoundIndexValue().store(0); }

void PokeTailAnimation::OnEntry()
{
    BaseAnimation::OnEntry();
    // No sound is loaded up front; OnPreCycle sets the SOUND_FRAME sound on each pass.
    LoadFrames({}, 0);
}

void PokeTailAnimation::OnPreCycle(int32_t frame)
{
    BaseAnimation::OnPreCycle(frame);
    if (frame != SOUND_FRAME)
        return;
    AnimationElementAt(SOUND_FRAME).SetSoundName(SoundIndex() == 0 ? Sounds::POKE_TAIL : Sounds::POKE_TAIL_2);
    UpdateSound();
}

void PokeTailAnimation::Repeat()
{
    if (CurrentFrame() < 19)
        return;
    // From frame 19 on, a poke restarts at frame 0, which passes SOUND_FRAME again and plays the
    // other sound.
    SetCurrentFrame(0);
    JumpToFrame(0, true);
}

} // namespace Veltrix::Mimblet::Animations
