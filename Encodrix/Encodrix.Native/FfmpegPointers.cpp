/*
 * Allocates FFmpeg objects into owning pointers and throws an out-of-memory error when an
 * allocation returns null.
 */
#include "Encodrix/Encodrix.Native/FfmpegPointers.h"

#include "Encodrix/Encodrix.Native/FfmpegError.h"

namespace Veltrix::VideoEncoding {

namespace {

// A null result is reported as ENOMEM, which ResultCodeOf turns into OutOfMemory.
template <typename T>
T NonNull(T pointer, const char* call)
{
    if (!pointer)
        ThrowFfmpegError(call, AVERROR(ENOMEM));
    return pointer;
}

} // namespace

CodecContextPtr MakeCodecContext(const AVCodec* codec)
{
    return NonNull(CodecContextPtr(avcodec_alloc_context3(codec)), "avcodec_alloc_context3");
}

FramePtr MakeFrame()
{
    return NonNull(FramePtr(av_frame_alloc()), "av_frame_alloc");
}

PacketPtr MakePacket()
{
    return NonNull(PacketPtr(av_packet_alloc()), "av_packet_alloc");
}

} // namespace Veltrix::VideoEncoding
