#pragma once

#include "Encodrix/Encodrix.Native/FfmpegPointers.h"
#include "Encodrix/Encodrix.Native/Mp4Muxer.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Veltrix::VideoEncoding {

// FFmpeg's AAC encoder at 48000 Hz mono, fed with 16-bit PCM in chunks of any size;
// writes its stream through the muxer. The encoder takes whole frames of planar float
// samples, so PCM is converted into the frame being filled and each full frame is
// encoded; the last, partial one at Flush.
class AacEncoder {
public:
    static constexpr int kSampleRate = 48'000;

    explicit AacEncoder(Mp4Muxer& muxer);

    // Encodes 16-bit little-endian samples that start at `start` (clock units). PCM
    // cannot overlap itself: a start the clock's rounding puts inside the samples
    // already given continues right after them; a later start is preceded by silence.
    void Encode(std::span<const uint8_t> pcm, int64_t start);
    // Encodes the partial frame and the frames the encoder still holds back.
    void Flush();

private:
    // Appends `count` samples from `pcm`, or silence when it is null.
    void Append(const uint8_t* pcm, int64_t count);
    void EncodeFrame();
    void WritePackets();
    int64_t End() const { return m_frameStart + m_frameFill; }

    Mp4Muxer& m_muxer;
    CodecContextPtr m_codec;
    FramePtr m_frame = MakeFrame();
    int m_streamIndex = -1;
    int64_t m_frameStart = 0; // position of the frame's first sample, in samples
    int m_frameFill = 0;      // samples in the frame so far
};

} // namespace Veltrix::VideoEncoding
