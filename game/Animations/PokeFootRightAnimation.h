#pragma once

#include "game/Animations/BaseAnimation.h"

namespace Veltrix::Mimblet::Animations {

// A tap on the right foot.
class PokeFootRightAnimation : public BaseAnimation {
public:
    static constexpr int32_t START_FRAME = 3;

    PokeFootRightAnimation();

    void OnEntry() override;
    void Repeat() override;
};

} // namespace Veltrix::Mimblet::Animations
