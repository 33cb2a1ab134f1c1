#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/rational.h>
}

namespace Veltrix::VideoEncoding {

// Both streams' clocks count 100 ns units.
inline constexpr int64_t kClockUnitsPerSecond = 10'000'000;
inline constexpr int64_t kClockUnitsPerMs = 10'000;
inline constexpr AVRational kClockTimeBase{1, static_cast<int>(kClockUnitsPerSecond)};

} // namespace Veltrix::VideoEncoding
