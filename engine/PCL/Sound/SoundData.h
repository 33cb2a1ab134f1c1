/*
 * Plain ISoundData that owns the sample bytes, moved in at construction, together with the channel
 * count and sample rate it was given.
 */
#pragma once

#include "engine/PCL/Sound/ISoundData.h"

namespace PlatformPCL::Sound {

class SoundData final : public ISoundData {
public:
    SoundData(std::vector<std::uint8_t> soundBuffer, int channelCount, int sampleRate)
        : soundBuffer(std::move(soundBuffer)), channelCount(channelCount), sampleRate(sampleRate) {}

    const std::vector<std::uint8_t>& SoundBuffer() const override { return soundBuffer; }
    int ChannelCount() const override { return channelCount; }
    int SampleRate() const override { return sampleRate; }

private:
    std::vector<std::uint8_t> soundBuffer;
    int channelCount;
    int sampleRate;
};

} // namespace PlatformPCL::Sound
