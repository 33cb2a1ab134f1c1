#pragma once

#include "game/Animations/BaseAnimation.h"

namespace Veltrix::Mimblet::Animations {

// The third head poke knocks the character out.
class KnockoutAnimation : public BaseAnimation {
public:
    static constexpr int32_t START_FRAME = 1;

    KnockoutAnimation();

    void OnEntry() override;
    // In frames 2..14 or from 78 on: a new slap and back to frame 1.
    void Repeat() override;
    // Only while the character falls (frames 0..14) or gets up again (78 on).
    bool CanPreempt(const BaseAnimation& next) const override;
};

} // namespace Veltrix::Mimblet::Animations
