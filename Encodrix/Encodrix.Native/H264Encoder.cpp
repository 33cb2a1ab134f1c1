#include "Encodrix/Encodrix.Native/H264Encoder.h"

#include "Encodrix/Encodrix.Native/Clock.h"
#include "Encodrix/Encodrix.Native/FfmpegError.h"
#include "runtime/Exceptions.h"

#include <libyuv/convert.h>

extern "C" {
#include <libavutil/opt.h>
}

namespace Veltrix::VideoEncoding {

namespace {

constexpr int64_t kVideoBitRate = 840'000;
constexpr AVRational kFrameRate{10, 1};
// Frame times and durations come in whole milliseconds.
constexpr AVRational kCodecTimeBase{1, 1000};
// Chosen by measurement (bench/EncodrixBench): fast enough for clips, good at this rate.
constexpr const char* kPreset = "veryfast";
// A fixed count keeps the output the same on every machine.
constexpr int kThreads = 4;

const AVCodec* FindX264()
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        throw Runtime::PlatformException(Runtime::HResults::Fail, "avcodec_find_encoder_by_name: no libx264 encoder");
    return codec;
}

} // namespace

H264Encoder::H264Encoder(int width, int height, Mp4Muxer& muxer)
    : m_muxer(muxer)
    , m_width(width)
    , m_height(height)
    , m_codec(MakeCodecContext(FindX264()))
{
    AVCodecContext& codec = *m_codec;
    codec.width = width;
    codec.height = height;
    codec.pix_fmt = AV_PIX_FMT_YUV420P;
    codec.sample_aspect_ratio = AVRational{1, 1};
    codec.time_base = kCodecTimeBase;
    codec.framerate = kFrameRate;
    codec.bit_rate = kVideoBitRate;
    codec.thread_count = kThreads;
    // Without B-frames packets leave in frame order, so every frame's own duration
    // reaches the file (a long closing frame keeps its length).
    codec.max_b_frames = 0;
    // Tag the colours as libyuv converts them below (the BT.601 matrix into the limited
    // range), so players turn them back into the same RGB. The frames are sRGB, whose
    // primaries and transfer are BT.709's. libx264 writes the tags into the stream and
    // the muxer into the track's colour box.
    codec.colorspace = AVCOL_SPC_SMPTE170M;
    codec.color_range = AVCOL_RANGE_MPEG;
    codec.color_primaries = AVCOL_PRI_BT709;
    codec.color_trc = AVCOL_TRC_BT709;
    if (muxer.NeedsGlobalHeader())
        codec.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    CheckFfmpeg("av_opt_set(preset)", av_opt_set(codec.priv_data, "preset", kPreset, 0));
    CheckFfmpeg("avcodec_open2(libx264)", avcodec_open2(&codec, codec.codec, /*options*/ nullptr));
    m_streamIndex = muxer.AddStream(codec);

    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = width;
    m_frame->height = height;
    CheckFfmpeg("av_frame_get_buffer", av_frame_get_buffer(m_frame.get(), /*align*/ 0));
}

void H264Encoder::Encode(const uint8_t* bgra, int64_t start, int64_t duration)
{
    AVFrame* frame = m_frame.get();
    CheckFfmpeg("av_frame_make_writable", av_frame_make_writable(frame));
    // libyuv's "ARGB" is B, G, R, A in memory. Its SIMD conversion takes a fraction of
    // swscale's time, which ran on the caller's thread ahead of x264's own threads.
    const int converted = libyuv::ARGBToI420(bgra, m_width * 4, frame->data[0], frame->linesize[0], frame->data[1],
                                             frame->linesize[1], frame->data[2], frame->linesize[2], m_width, m_height);
    if (converted != 0)
        ThrowFfmpegError("ARGBToI420", AVERROR(EINVAL));
    frame->pts = av_rescale_q(start, kClockTimeBase, kCodecTimeBase);
    m_durations[frame->pts] = av_rescale_q(duration, kClockTimeBase, kCodecTimeBase);
    CheckFfmpeg("avcodec_send_frame", avcodec_send_frame(m_codec.get(), frame));
    WritePackets();
}

void H264Encoder::Flush()
{
    CheckFfmpeg("avcodec_send_frame(flush)", avcodec_send_frame(m_codec.get(), /*frame*/ nullptr));
    WritePackets();
}

void H264Encoder::WritePackets()
{
    m_muxer.WritePackets(*m_codec, m_streamIndex, [this](AVPacket& packet) {
        if (const auto it = m_durations.find(packet.pts); it != m_durations.end()) {
            packet.duration = it->second;
            m_durations.erase(it);
        }
    });
}

} // namespace Veltrix::VideoEncoding
