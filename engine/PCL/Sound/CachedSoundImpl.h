/*
 * Cached sound that holds its audio twice, as shared read-only 16-bit bytes and as floats, with
 * the rate, bit depth and channel layout fixed at construction.
 */
#pragma once

#include "engine/PCL/Sound/CachedSound.h"

namespace PlatformPCL::Sound {

// enable_shared_from_this lets CreateSoundInstance give every new instance a shared owner of this
// sound.
class CachedSoundImpl final : public CachedSound, public std::enable_shared_from_this<CachedSoundImpl> {
public:
    // The bytes are ToByteData of the samples.
    CachedSoundImpl(std::vector<float> samples, int sampleRate, int bitDepth, SoundChannels channels);
    // The samples are ToFloatData of the bytes.
    CachedSoundImpl(std::vector<std::uint8_t> bytes, int sampleRate, int bitDepth, SoundChannels channels);

    const std::shared_ptr<const std::vector<std::uint8_t>>& AudioByteData() const override { return audioByteData; }
    const std::vector<float>& AudioFloatData() const override { return audioFloatData; }
    int SampleRate() const override { return sampleRate; }
    int BitDepth() const override { return bitDepth; }
    SoundChannels Channels() const override { return channels; }
    std::shared_ptr<SoundInstance> CreateSoundInstance() override;

private:
    // A pointer to const that WavePlayer copies into its buffers, so the bytes can outlive this
    // sound.
    std::shared_ptr<const std::vector<std::uint8_t>> audioByteData;
    std::vector<float> audioFloatData;
    int sampleRate;
    int bitDepth;
    SoundChannels channels;
};

} // namespace PlatformPCL::Sound
