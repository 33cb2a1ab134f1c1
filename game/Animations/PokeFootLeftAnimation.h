#pragma once

#include "game/Animations/BaseAnimation.h"

namespace Veltrix::Mimblet::Animations {

// A tap on the left foot.
class PokeFootLeftAnimation : public BaseAnimation {
public:
    static constexpr int32_t START_FRAME = 3;

    PokeFootLeftAnimation();

    void OnEntry() override;
    void Repeat() override;
};

} // namespace Veltrix::Mimblet::Animations
