/*
 * Wraps raw little-endian bytes as 16-bit samples. The real count is the byte size halved, the
 * usable count is capped by the requested length, and fade lengths are clamped to the real count.
 */
#include "engine/SoundProcessing/ShortSampleBuffer.h"

#include <algorithm>

namespace Veltrix::Core::SoundProcessing {

// An odd trailing byte is ignored, so 5 bytes give 2 samples.
ShortSampleBuffer::ShortSampleBuffer(std::vector<std::uint8_t> data, int offset, int length)
    : OffsetSamples(offset), rawData(std::move(data)), realSampleCount(static_cast<int>(rawData.size() / 2)),
      sampleCount(std::min(realSampleCount, length))
{
}

std::int16_t ShortSampleBuffer::SampleAt(int index) const
{
    const auto at = static_cast<std::size_t>(index) * 2;
    // Low byte first: bytes 0x34, 0x12 read as 0x1234.
    return static_cast<std::int16_t>(rawData[at] | (rawData[at + 1] << 8));
}

void ShortSampleBuffer::SetFadeInSamples(int value)
{
    fadeInSamples = std::min(value, realSampleCount);
}

void ShortSampleBuffer::SetFadeOutSamples(int value)
{
    fadeOutSamples = std::min(value, realSampleCount);
}

} // namespace Veltrix::Core::SoundProcessing
