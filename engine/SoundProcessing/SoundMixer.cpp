/*
 * Holds shared sample buffers and, on Process, mixes them into the caller's byte stream, growing
 * the stream to the furthest buffer end but never shrinking it. MixSamples folds the values
 * pairwise: it blends same-sign values toward full scale and adds opposite-sign values, clamping
 * and truncating after each step.
 */
#include "engine/SoundProcessing/SoundMixer.h"

#include <algorithm>
#include <cmath>

namespace Veltrix::Core::SoundProcessing {

void SoundMixer::Add(std::shared_ptr<ShortSampleBuffer> buffer)
{
    soundBuffers.push_back(std::move(buffer));
}

void SoundMixer::Remove(const std::shared_ptr<ShortSampleBuffer>& buffer)
{
    // Only the first matching pointer is erased, so a buffer added twice stays once.
    if (auto found = std::find(soundBuffers.begin(), soundBuffers.end(), buffer); found != soundBuffers.end())
        soundBuffers.erase(found);
}

std::vector<std::shared_ptr<ShortSampleBuffer>> SoundMixer::BuffersInRange(int start, int end) const
{
    std::vector<std::shared_ptr<ShortSampleBuffer>> inRange;
    // The end test uses half of SampleCount: a buffer at offset 0 with 100 samples is returned for
    // start 50 but not for start 51.
    for (const auto& buffer : soundBuffers)
        if (buffer->OffsetSamples + buffer->SampleCount() / 2 >= start && buffer->OffsetSamples <= end)
            inRange.push_back(buffer);
    return inRange;
}

std::int16_t SoundMixer::MixSamples(std::span<const std::int16_t> values)
{
    if (values.empty())
        return 0;
    double mixed = values[0];
    for (std::size_t i = 1; i < values.size(); ++i) {
        const double a = values[i];
        if (mixed < 0 && a < 0)
            mixed = mixed + a + mixed * a / 32768.0;
        else if (mixed > 0 && a > 0)
            mixed = mixed + a - mixed * a / 32767.0;
        else
            mixed = mixed + a;
        // Clamping at each step keeps every later fold within range; truncation drops the fraction
        // toward zero.
        mixed = std::trunc(std::clamp(mixed, -32768.0, 32767.0));
    }
    return static_cast<std::int16_t>(mixed);
}

// The set of buffers sounding changes only where one starts or ends, so the track is
// mixed span by span between those points, each with its buffers in list order.
void SoundMixer::Process()
{
    std::vector<int> bounds{0};
    int total = 0;
    for (const auto& buffer : soundBuffers) {
        const int end = buffer->OffsetSamples + buffer->SampleCount();
        total = std::max(total, end);
        // Bounds are clamped to zero so that spans never begin before the stream; a buffer with a
        // negative offset still sounds from sample 0 on.
        bounds.push_back(std::max(buffer->OffsetSamples, 0));
        bounds.push_back(std::max(end, 0));
    }
    totalDurationInSamples = total;
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    const auto bytes = static_cast<std::size_t>(total) * 2;
    // Bytes past the track keep their old values; every sample below total is written, with 0
    // where nothing sounds.
    if (stream.size() < bytes)
        stream.resize(bytes);
    std::vector<const ShortSampleBuffer*> sounding;
    std::vector<std::int16_t> values;
    for (std::size_t b = 0; b + 1 < bounds.size() && bounds[b] < total; ++b) {
        const int from = bounds[b];
        const int to = std::min(bounds[b + 1], total);
        sounding.clear();
        for (const auto& buffer : soundBuffers)
            if (buffer->OffsetSamples <= from && from < buffer->OffsetSamples + buffer->SampleCount())
                sounding.push_back(buffer.get());
        for (int j = from; j < to; ++j) {
            values.clear();
            for (const auto* buffer : sounding)
                values.push_back(buffer->SampleAt(j - buffer->OffsetSamples));
            // The signed result is reinterpreted as unsigned so it can be split into low and high
            // bytes.
            const auto sample = static_cast<std::uint16_t>(MixSamples(values));
            stream[static_cast<std::size_t>(j) * 2] = static_cast<std::uint8_t>(sample & 0xFF);
            stream[static_cast<std::size_t>(j) * 2 + 1] = static_cast<std::uint8_t>(sample >> 8);
        }
    }
}

} // namespace Veltrix::Core::SoundProcessing
