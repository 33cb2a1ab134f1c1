#pragma once

#include <cstdint>

class MemoryUtilsTest;

namespace Veltrix::Utils {

class MemoryUtils {
public:
    // 200 MiB: a device that cannot obtain this much at start counts as low-memory.
    static constexpr int64_t lowEndDeviceMemoryThreshold = 209715200;

    // Asks the VP8 component's memory probe once, on first use (thread-safe), for
    // lowEndDeviceMemoryThreshold bytes; true when it reports less. When the probe cannot
    // be created or fails, the device is taken to be low-memory, the reading that keeps
    // memory use down.
    static bool IsLowMemoryDevice();

private:
    friend class ::MemoryUtilsTest;
    static bool ProbeLowMemory();
};

} // namespace Veltrix::Utils
