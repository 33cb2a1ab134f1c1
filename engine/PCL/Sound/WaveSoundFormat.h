#pragma once

#include "engine/PCL/Sound/SoundEnums.h"

#include <cstddef>
#include <cstdint>

namespace PlatformPCL::Sound {

// A wave format as portable code sees it. Two formats are equal when their rate, sample
// size and channel count are; the encoding does not count.
struct WaveSoundFormat {
    WaveSoundFormatEncoding Encoding = WaveSoundFormatEncoding::Unknown;
    std::int32_t SampleRate = 0;
    std::int32_t BitsPerSample = 0;
    std::int32_t Channels = 0;

    static constexpr WaveSoundFormat InvalidSoundFormat() { return {}; }

    bool Equals(const WaveSoundFormat& other) const
    {
        return SampleRate == other.SampleRate && BitsPerSample == other.BitsPerSample && Channels == other.Channels;
    }
    bool operator==(const WaveSoundFormat& other) const { return Equals(other); }
    std::size_t Hash() const { return static_cast<std::size_t>(SampleRate ^ BitsPerSample ^ Channels); }
};

} // namespace PlatformPCL::Sound
