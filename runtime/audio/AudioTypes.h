#pragma once

// The value types of the audio engine: a wave format, the buffer a voice plays and the
// state a voice reports. Counts are in sample frames (one sample of every channel).

#include <cstdint>
#include <memory>
#include <vector>

namespace Runtime::Audio {

// The format of samples in memory (the fields of a RIFF "fmt " chunk).
struct WaveFormat {
    static constexpr std::uint16_t TagPcm = 1;
    static constexpr std::uint16_t TagIeeeFloat = 3;

    std::uint16_t FormatTag = 0;
    std::uint16_t Channels = 0;
    std::uint32_t SamplesPerSec = 0;
    std::uint32_t AvgBytesPerSec = 0;
    std::uint16_t BlockAlign = 0;   // bytes per sample frame
    std::uint16_t BitsPerSample = 0;

    // Integer PCM with the derived fields filled in.
    static WaveFormat Pcm(std::uint32_t samplesPerSec, std::uint16_t channels, std::uint16_t bitsPerSample);

    bool operator==(const WaveFormat&) const = default;
};

// Samples shared by every voice that plays them: a buffer never copies them, and a voice
// keeps them alive while they are queued on it.
using SampleData = std::shared_ptr<const std::vector<std::uint8_t>>;

// One submission to a voice: the whole of Data plays, from PlayBegin to its end, with an
// optional loop region that repeats until the voice is told to leave it.
struct AudioBuffer {
    // The only loop count besides 0: repeat until ExitLoop.
    static constexpr std::uint32_t LoopInfinite = 255;

    SampleData Data;
    std::uint32_t PlayBegin = 0;
    std::uint32_t LoopBegin = 0;
    std::uint32_t LoopLength = 0;   // 0 with a loop count: to the end of the data
    std::uint32_t LoopCount = 0;    // 0 (no loop) or LoopInfinite
};

struct VoiceState {
    // Buffers submitted and not yet ended or flushed (0 or 1).
    std::uint32_t BuffersQueued = 0;
    // Frames the voice has played since its last buffer ended (counting loop repeats);
    // stopping and flushing keep the count.
    std::uint64_t SamplesPlayed = 0;
    // The frame of the queued buffer that plays next (where a stopped voice would go on
    // from); 0 when no buffer is queued.
    std::uint32_t BufferPosition = 0;
};

} // namespace Runtime::Audio
