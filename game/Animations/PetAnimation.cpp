/*
 * Runs the stroke animation's three phases through the frame hooks. Repeat sets repeat and
 * timestamps the activity. OnPreCycle sends the playhead from the loop start to the outro while
 * repeat is clear, and from the outro back to the loop while it is set. After
 * IDLE_TO_OUTRO_MILLISECONDS without a Repeat, StartOutro clears repeat and jumps to an outro
 * entry.
 */
#include "game/Animations/PetAnimation.h"

#include "game/Animations/Images.h"
#include "game/Animations/Sounds.h"
#include "runtime/clock/Clock.h"

namespace Veltrix::Mimblet::Animations {

namespace {

// Steady milliseconds from the runtime clock, so the activity stamp and the idle check share one
// timeline.
int64_t NowMs()
{
    return Runtime::Clock::Current()->SteadyMs();
}

} // namespace

PetAnimation::PetAnimation() : BaseAnimation(Images::STROKE_HAPPY_LONG) {}

void PetAnimation::OnEntry()
{
    BaseAnimation::OnEntry();
    // The same sound is loaded at the start of each phase, so each phase can start it again after
    // a jump has stopped all sounds.
    LoadFrames({{Sounds::STROKE_HAPPY_LONG, 0},
                {Sounds::STROKE_HAPPY_LONG, LOOP_START_FRAME},
                {Sounds::STROKE_HAPPY_LONG, OUTRO_START_FRAME}},
               0);
}

void PetAnimation::Repeat()
{
    repeat = true;
    lastActivityTime = NowMs();
    if (CurrentFrame() >= OUTRO_START_FRAME) {
        SetCurrentFrame(LOOP_START_FRAME);
        StopAllSounds();
    }
}

void PetAnimation::OnPreCycle(int32_t frame)
{
    BaseAnimation::OnPreCycle(frame);
    if (frame == LOOP_START_FRAME && !repeat) {
        SetCurrentFrame(OUTRO_START_FRAME);
        StopAllSounds();
    } else if (frame == OUTRO_START_FRAME && repeat) {
        SetCurrentFrame(LOOP_START_FRAME);
        StopAllSounds();
    }
    // The check applies from frame 12 on, so the intro never cuts to the outro. With a last stroke
    // at 1000 ms, the outro starts on the first cycle after 1750 ms.
    if (repeat && CurrentFrame() > LOOP_START_FRAME - 1 && NowMs() > lastActivityTime + IDLE_TO_OUTRO_MILLISECONDS)
        StartOutro();
}

void PetAnimation::StartOutro()
{
    repeat = false;
    const int32_t frame = CurrentFrame();
    // Mid-loop frames take a nearer outro entry: frame 20 goes to 64 and frame 40 goes to 66.
    // Frame 12, frames 52..59 and any later frame go to 60.
    if (frame >= 13 && frame <= 22)
        SetCurrentFrame(64);
    else if (frame >= 23 && frame <= 51)
        SetCurrentFrame(66);
    else
        SetCurrentFrame(OUTRO_START_FRAME);
}

void PetAnimation::OnExit()
{
    BaseAnimation::OnExit();
    StopAllSounds();
}

} // namespace Veltrix::Mimblet::Animations
