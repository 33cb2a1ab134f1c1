/*
 * Read-only view of decoded audio: raw sample bytes plus the channel count and sample rate needed
 * to read them.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace PlatformPCL::Sound {

// Samples with their layout.
class ISoundData {
public:
    virtual ~ISoundData() = default;
    virtual const std::vector<std::uint8_t>& SoundBuffer() const = 0;
    virtual int ChannelCount() const = 0;
    virtual int SampleRate() const = 0;
};

} // namespace PlatformPCL::Sound
