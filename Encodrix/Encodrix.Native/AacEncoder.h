#pragma once

#include "Encodrix/Encodrix.Native/FfmpegPointers.h"
#include "Encodrix/Encodrix.Native/Mp4Muxer.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace Veltrix::VideoEncoding {

// FFmpeg's AAC encoder at 48000 Hz mono, fed with 16-bit PCM in chunks of any size;
// writes its stream through the muxer. The encoder takes whole frames of planar float
// samples at a time, so chunks wait until the frames they fill are encoded: up to a
// time the caller names (encoding beside the video rather than all at once lets it
// overlap the video encoder's threads), and all of them at Flush.
class AacEncoder {
public:
    static constexpr int kSampleRate = 48'000;

    explicit AacEncoder(Mp4Muxer& muxer);

    // Takes 16-bit little-endian samples that start at `start` (clock units). PCM
    // cannot overlap itself: a start the clock's rounding puts inside the samples
    // already given continues right after them; a later start leaves a gap of silence.
    void Add(std::span<const uint8_t> pcm, int64_t start);
    // Encodes the whole frames that end by `time` (clock units).
    void EncodeUntil(int64_t time);
    // Encodes everything given, the last frame short, and what the encoder holds back.
    void Flush();

private:
    struct Chunk {
        int64_t start; // position of the first sample, in samples
        std::vector<int16_t> samples;
        int64_t End() const { return start + static_cast<int64_t>(samples.size()); }
    };

    // Encodes frames while they end by `limit` (in samples) and hold given samples.
    void EncodeFramesUntil(int64_t limit);
    // Encodes the frame of `count` samples from m_frameStart: given samples, silence between them.
    void EncodeFrame(int count);
    void WritePackets();
    int64_t End() const { return m_chunks.empty() ? m_frameStart : m_chunks.back().End(); }

    Mp4Muxer& m_muxer;
    CodecContextPtr m_codec;
    FramePtr m_frame = MakeFrame();
    int m_streamIndex = -1;
    std::deque<Chunk> m_chunks; // given and not yet encoded, in order
    int64_t m_frameStart = 0;   // position of the next frame's first sample
};

} // namespace Veltrix::VideoEncoding
