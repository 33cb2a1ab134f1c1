#pragma once

#include "game/Animations/BaseAnimation.h"

#include <cstdint>

namespace Veltrix::Mimblet::Animations {

// One of three farts from frame 5; frames 7..8 loop as long as the chosen sound lasts.
class FartAnimation : public BaseAnimation {
public:
    static constexpr int32_t REPEAT_FRAME = 5;
    static constexpr int32_t LOOP_START = 7;
    static constexpr int32_t LOOP_END = 8;

    FartAnimation();

    void OnEntry() override;
    void OnPreCycle(int32_t frame) override;
    // Once per frame, between the first and the last frame: back to frame 5.
    void Repeat() override;

    // Start from frame 5 (the character was doing something else).
    bool SkipInitialFrames = false;
    int32_t FartLoopsLeft() const { return fartLoopsLeft; }

private:
    void ChooseSound();

    int32_t fartLoopsLeft = 0;
    bool repeatRequested = false;
};

} // namespace Veltrix::Mimblet::Animations
