#pragma once

#include "game/Animations/BaseAnimation.h"

namespace Veltrix::Mimblet::Animations {

// The character scratches the screen.
class ScratchAnimation : public BaseAnimation {
public:
    static constexpr int32_t REPEAT_FRAME = 13;

    ScratchAnimation();

    void OnEntry() override;
    void Repeat() override;
    // Foot and tail pokes do not interrupt a scratch.
    bool CanPreempt(const BaseAnimation& next) const override;
};

} // namespace Veltrix::Mimblet::Animations
