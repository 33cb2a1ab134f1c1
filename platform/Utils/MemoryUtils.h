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

    // Lets go of what the pages and pop-ups that have closed left cached (their decoded
    // and stretched pictures, their compiled markup, the window's unused textures) and
    // hands the freed heap back to the system: what is still shown keeps what it uses,
    // and what shows again is made again. For a moment when the app has settled, such as
    // after its start-up questions. UI thread.
    static void ReleaseUnusedMemory();

private:
    friend class ::MemoryUtilsTest;
    static bool ProbeLowMemory();
};

} // namespace Veltrix::Utils
