#pragma once

#include "game/Animations/BaseAnimation.h"

#include <cstdint>

namespace Veltrix::Mimblet::Animations {

// Stroking the head or belly: an intro (0..11), a loop (12..59) that repeats while the
// stroking goes on, and an outro from 60 (or a shorter one from 64 or 66) once it stops
// for 750 ms on the replaceable clock.
class PetAnimation : public BaseAnimation {
public:
    static constexpr int64_t IDLE_TO_OUTRO_MILLISECONDS = 750;
    static constexpr int32_t LOOP_START_FRAME = 12;
    static constexpr int32_t OUTRO_START_FRAME = 60;

    PetAnimation();

    void OnEntry() override;
    void OnPreCycle(int32_t frame) override;
    void OnExit() override;
    // Another slide: keep looping; from the outro, back into the loop.
    void Repeat() override;

    bool Repeating() const { return repeat; }

private:
    void StartOutro();

    int64_t lastActivityTime = 0;
    bool repeat = false;
};

} // namespace Veltrix::Mimblet::Animations
