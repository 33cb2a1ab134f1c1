#pragma once

#include <cstdint>

namespace Veltrix::WinUtils::Device {

// The processor architecture the program was built for.
// The numbers may be sent or stored: never renumber one.
enum class ProcArchitecture : int32_t {
    ARM = 0,
    X86 = 1,
    x64 = 2,
    Unknown = 3,
};

} // namespace Veltrix::WinUtils::Device
