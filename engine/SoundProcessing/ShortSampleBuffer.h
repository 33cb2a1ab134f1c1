#pragma once

#include <cstdint>
#include <vector>

namespace Veltrix::Core::SoundProcessing {

// 16-bit little-endian samples placed at an offset of a mix.
class ShortSampleBuffer {
public:
    // Uses at most `length` of the samples in `data`.
    ShortSampleBuffer(std::vector<std::uint8_t> data, int offset, int length);

    std::int16_t SampleAt(int index) const;
    int SampleCount() const { return sampleCount; }
    int RealSampleCount() const { return realSampleCount; }
    // Stored, limited to the samples there are; the mixer does not fade.
    int FadeInSamples() const { return fadeInSamples; }
    void SetFadeInSamples(int value);
    int FadeOutSamples() const { return fadeOutSamples; }
    void SetFadeOutSamples(int value);

    int OffsetSamples = 0;

private:
    std::vector<std::uint8_t> rawData;
    int realSampleCount = 0;
    int fadeInSamples = 0;
    int fadeOutSamples = 0;
    int sampleCount = 0;
};

} // namespace Veltrix::Core::SoundProcessing
