#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace PlatformPCL::Sound {

// Conversions between 16-bit little-endian PCM and float samples in [-1, 1].
class SoundUtils {
public:
    SoundUtils() = delete;

    // Each sample times 32768, held at full scale (+1.0 and beyond give 32767, never a
    // wrapped negative value).
    static std::vector<std::uint8_t> ToByteData(std::span<const float> samples);
    // Each 16-bit value times 1/32768 (an odd last byte is ignored).
    static std::vector<float> ToFloatData(std::span<const std::uint8_t> bytes);
};

} // namespace PlatformPCL::Sound
