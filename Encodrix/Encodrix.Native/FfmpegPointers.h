#pragma once

// Owning pointers for the FFmpeg objects the encoder holds: each deleter is the
// library's own free function, so a failure halfway through set-up releases what was
// made so far.

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Veltrix::VideoEncoding {

struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// Allocations that return null only when memory runs out.
CodecContextPtr MakeCodecContext(const AVCodec* codec);
FramePtr MakeFrame();
PacketPtr MakePacket();

} // namespace Veltrix::VideoEncoding
