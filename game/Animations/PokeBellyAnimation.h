#pragma once

#include "game/Animations/BaseAnimation.h"

namespace Veltrix::Mimblet::Animations {

// A tap on the belly.
class PokeBellyAnimation : public BaseAnimation {
public:
    static constexpr int32_t START_FRAME = 2;

    PokeBellyAnimation();

    void OnEntry() override;
    void Repeat() override;
};

} // namespace Veltrix::Mimblet::Animations
