#pragma once

#include "game/Animations/BaseAnimation.h"

#include <cstdint>
#include <string>

namespace Veltrix::Mimblet::Animations {

// A tap on the tail; successive tail pokes alternate two sounds, starting with the first.
class PokeTailAnimation : public BaseAnimation {
public:
    static constexpr int32_t SOUND_FRAME = 4;

    PokeTailAnimation();

    void OnEntry() override;
    void OnPreCycle(int32_t frame) override;
    void Repeat() override;

    // The sound the next tail poke plays: 0 the first, 1 the second; flips after each.
    static int32_t SoundIndex();
    static void UpdateSound();
    static void ResetSound();
};

} // namespace Veltrix::Mimblet::Animations
