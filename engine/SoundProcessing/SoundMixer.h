#pragma once

#include "engine/SoundProcessing/ShortSampleBuffer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Veltrix::Core::SoundProcessing {

// Mixes sample buffers placed at offsets into one 16-bit little-endian track. Overlapping
// samples of the same sign are combined so that they approach full scale without passing
// it; the track is clipped at full scale, never wrapped.
class SoundMixer {
public:
    // Process writes the track over the start of `stream`.
    explicit SoundMixer(std::vector<std::uint8_t>& stream) : stream(stream) {}

    void Add(std::shared_ptr<ShortSampleBuffer> buffer);
    void Remove(const std::shared_ptr<ShortSampleBuffer>& buffer);
    // Buffers with OffsetSamples + SampleCount / 2 >= start and OffsetSamples <= end.
    std::vector<std::shared_ptr<ShortSampleBuffer>> BuffersInRange(int start, int end) const;
    void Process();
    int TotalDurationInSamples() const { return totalDurationInSamples; }

    // The values folded in order into one sample.
    static std::int16_t MixSamples(std::span<const std::int16_t> values);

private:
    std::vector<std::shared_ptr<ShortSampleBuffer>> soundBuffers;
    std::vector<std::uint8_t>& stream;
    int totalDurationInSamples = 0;
};

} // namespace Veltrix::Core::SoundProcessing
