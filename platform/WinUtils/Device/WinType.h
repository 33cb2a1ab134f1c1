#pragma once

#include <cstdint>

namespace Veltrix::WinUtils::Device {

// The device kind the back end knows the app by.
// The numbers may be sent or stored: never renumber one.
enum class WinType : int32_t {
    WindowsPhone = 0,
    Windows = 1,
};

} // namespace Veltrix::WinUtils::Device
