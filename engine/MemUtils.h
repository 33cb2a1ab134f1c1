#pragma once

#include <cstdint>

namespace Veltrix {

// The memory probe of the VP8 decoder component ("Libvpx.MemUtils"). Any thread.
class MemUtils {
public:
    MemUtils() = delete;

    // How many of `bytes` the process could obtain now (at most `bytes`).
    static int64_t TryAllocateMemory(int64_t bytes);
    // The process could obtain `bytes` now.
    static bool IsMemoryAvailable(int64_t bytes);
};

} // namespace Veltrix
