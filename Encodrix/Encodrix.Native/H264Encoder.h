#pragma once

#include "Encodrix/Encodrix.Native/FfmpegPointers.h"
#include "Encodrix/Encodrix.Native/Mp4Muxer.h"

#include <cstdint>
#include <map>

namespace Veltrix::VideoEncoding {

// libx264 through libavcodec at 840000 bit/s and 10 frames per second, fed with BGRA
// frames that libyuv converts to 4:2:0 (BT.601, limited range); writes its stream through the muxer.
class H264Encoder {
public:
    // Width and height are even and positive.
    H264Encoder(int width, int height, Mp4Muxer& muxer);

    // Encodes a frame of BGRA rows, top row first, shown from `start` for `duration`
    // (clock units); frames come in increasing start order.
    void Encode(const uint8_t* bgra, int64_t start, int64_t duration);
    // Encodes the frames the encoder still holds back.
    void Flush();

private:
    void WritePackets();

    Mp4Muxer& m_muxer;
    int m_width;
    int m_height;
    CodecContextPtr m_codec;
    FramePtr m_frame = MakeFrame();
    int m_streamIndex = -1;
    // x264 does not carry frame durations through; each frame's duration (in the codec
    // time base) waits here, keyed by its time, until its packet comes out.
    std::map<int64_t, int64_t> m_durations;
};

} // namespace Veltrix::VideoEncoding
