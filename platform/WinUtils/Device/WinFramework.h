#pragma once

#include <cstdint>

namespace Veltrix::WinUtils::Device {

// The application framework the back end knows the app by.
// The numbers may be sent or stored: never renumber one.
enum class WinFramework : int32_t {
    SL = 0,
    WinRT = 1,
};

} // namespace Veltrix::WinUtils::Device
