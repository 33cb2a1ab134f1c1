#pragma once

#include <cstdint>

namespace Veltrix::WinUtils::Device {

// How close the app is to its memory limit.
// The numbers may be sent or stored: never renumber one.
enum class MemoryUsageLevel : int32_t {
    Low = 0,
    Medium = 1,
    High = 2,
    Unknown = 3,
};

} // namespace Veltrix::WinUtils::Device
