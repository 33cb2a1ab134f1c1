#pragma once

#include "engine/Animations/AnimationBase.h"

#include <array>
#include <cstdint>

namespace Veltrix::Mimblet::Animations {

// The dumpster's noise: ten empty frames played beside the character's animation, the
// variant's sound on the first. Hooks on the UI thread.
class DumpsterAnimation : public Core::Animations::AnimationBase {
public:
    static constexpr std::array<const char*, 2> SOUNDS{"Dumpster01.wav", "Dumpster02.wav"};
    static constexpr int32_t FrameCountOfNoise = 10;

    // `variant` 0 or 1.
    explicit DumpsterAnimation(int32_t variant);

    // While playing: back to frame 0 with the sound of `variant`, other sounds stopped.
    void Reset(int32_t variant);

    int32_t Variant() const { return variant; }

private:
    int32_t variant;
};

} // namespace Veltrix::Mimblet::Animations
