#pragma once

#include <cstdint>
#include <limits>

namespace Veltrix::Core::Animations {

// Priorities of animation requests: a request replaces the current animation only with a
// higher priority (or, for the same class, past its interruption border).
struct AnimationPriority {
    static constexpr int32_t NONE = std::numeric_limits<int32_t>::min();
    static constexpr int32_t ZERO = 0;
    static constexpr int32_t IDLE = 10;
    static constexpr int32_t LOWER = 20;
    static constexpr int32_t LOW = 30;
    static constexpr int32_t NORMAL_LOW = 40;
    static constexpr int32_t NORMAL = 50;
    static constexpr int32_t NORMAL_HIGH = 60;
    static constexpr int32_t HIGH = 70;
    static constexpr int32_t HIGHER = 80;
    static constexpr int32_t HIGHEST = 90;
    static constexpr int32_t DRAVONIX = std::numeric_limits<int32_t>::max();
};

} // namespace Veltrix::Core::Animations
