#pragma once

#include <cstdint>

namespace Veltrix::WinUtils::Device {

// Screen resolution classes, by the short and the long side in physical pixels.
// The numbers may be sent or stored: never renumber one.
enum class Resolution : int32_t {
    WVGA = 0,
    FWVGA = 1,
    QHD = 2,
    WXGA = 3,
    HD720p = 4,
    HD1080p = 5,
    WinRTSmall = 6,
    XGA = 7,
    WQHD = 8,
    Unknown = 9,
};

} // namespace Veltrix::WinUtils::Device
