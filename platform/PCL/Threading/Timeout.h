/*
 * Values meaning no time limit, one as integer milliseconds, one as a duration.
 */
#pragma once

#include <chrono>
#include <cstdint>

namespace PlatformPCL::Threading {

struct Timeout {
    static constexpr int32_t Infinite = -1;
    static constexpr std::chrono::milliseconds InfiniteTimeSpan = std::chrono::milliseconds::max();
};

} // namespace PlatformPCL::Threading
