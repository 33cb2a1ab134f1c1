#pragma once

#include "game/Animations/BaseAnimation.h"

#include <cstdint>
#include <string>

namespace Veltrix::Mimblet::Animations {

// A tap on the head: a slap at frame 1, the head sound at 7.
class PokeHeadAnimation : public BaseAnimation {
public:
    static constexpr int32_t START_FRAME = 1;

    PokeHeadAnimation();

    void OnEntry() override;
    // From frame 2 to the one before the last: a new slap and back to frame 1.
    void Repeat() override;
    bool CanRepeat() const;

    // One of the five slaps, uniformly. Any thread.
    static std::string RandomSlapSound();
};

} // namespace Veltrix::Mimblet::Animations
