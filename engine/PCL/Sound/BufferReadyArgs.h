#pragma once

#include <cstdint>
#include <vector>

namespace PlatformPCL::Sound {

// One captured packet: 16-bit little-endian mono PCM in a new array of its own.
struct BufferReadyArgs {
    std::vector<std::uint8_t> Buffer;
    std::int32_t BytesRecorded = 0;
};

} // namespace PlatformPCL::Sound
