/*
 * Converts between float samples and interleaved 16-bit little-endian PCM, two bytes per sample.
 */
#include "engine/PCL/Sound/SoundUtils.h"

#include <algorithm>

namespace PlatformPCL::Sound {

std::vector<std::uint8_t> SoundUtils::ToByteData(std::span<const float> samples)
{
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // E.g. 0.5 gives 16384, stored as 0x00 then 0x40; -1.0 gives -32768, stored as 0x00 then
        // 0x80.
        const float scaled = std::clamp(samples[i] * 32768.0f, -32768.0f, 32767.0f);
        const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(scaled));
        bytes[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    return bytes;
}

std::vector<float> SoundUtils::ToFloatData(std::span<const std::uint8_t> bytes)
{
    // Integer division drops an odd trailing byte.
    std::vector<float> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // E.g. bytes 0x00, 0x80 form 32768, which wraps to -32768 and gives -1.0.
        const auto value = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        samples[i] = static_cast<float>(value) * (1.0f / 32768.0f);
    }
    return samples;
}

} // namespace PlatformPCL::Sound
