#include "Encodrix/Encodrix.Native/AacEncoder.h"

#include "Encodrix/Encodrix.Native/Clock.h"
#include "Encodrix/Encodrix.Native/FfmpegError.h"
#include "runtime/Exceptions.h"

#include <algorithm>

namespace Veltrix::VideoEncoding {

namespace {

constexpr int64_t kBitRate = 96'000; // 12000 bytes per second

const AVCodec* FindAac()
{
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        throw Runtime::PlatformException(Runtime::HResults::Fail, "avcodec_find_encoder_by_name: no aac encoder");
    return codec;
}

float SampleAt(const uint8_t* pcm, int64_t index)
{
    const auto* bytes = pcm + 2 * index;
    const auto value = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
    return static_cast<float>(value) / 32768.0f;
}

} // namespace

AacEncoder::AacEncoder(Mp4Muxer& muxer)
    : m_muxer(muxer)
    , m_codec(MakeCodecContext(FindAac()))
{
    AVCodecContext& codec = *m_codec;
    codec.sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec.sample_rate = kSampleRate;
    codec.ch_layout = AV_CHANNEL_LAYOUT_MONO;
    codec.bit_rate = kBitRate;
    codec.time_base = AVRational{1, kSampleRate};
    if (muxer.NeedsGlobalHeader())
        codec.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    CheckFfmpeg("avcodec_open2(aac)", avcodec_open2(&codec, codec.codec, /*options*/ nullptr));
    m_streamIndex = muxer.AddStream(codec);

    m_frame->format = codec.sample_fmt;
    m_frame->sample_rate = kSampleRate;
    m_frame->nb_samples = codec.frame_size;
    CheckFfmpeg("av_channel_layout_copy", av_channel_layout_copy(&m_frame->ch_layout, &codec.ch_layout));
    CheckFfmpeg("av_frame_get_buffer", av_frame_get_buffer(m_frame.get(), /*align*/ 0));
}

void AacEncoder::Encode(std::span<const uint8_t> pcm, int64_t start)
{
    const int64_t startSample = av_rescale(start, kSampleRate, kClockUnitsPerSecond);
    if (startSample > End())
        Append(/*pcm*/ nullptr, startSample - End());
    Append(pcm.data(), static_cast<int64_t>(pcm.size() / 2));
}

void AacEncoder::Append(const uint8_t* pcm, int64_t count)
{
    for (int64_t done = 0; done < count;) {
        if (m_frameFill == 0)
            CheckFfmpeg("av_frame_make_writable", av_frame_make_writable(m_frame.get()));
        auto* samples = reinterpret_cast<float*>(m_frame->data[0]) + m_frameFill;
        const int take = static_cast<int>(std::min<int64_t>(m_codec->frame_size - m_frameFill, count - done));
        if (pcm) {
            for (int i = 0; i < take; ++i)
                samples[i] = SampleAt(pcm, done + i);
        } else {
            std::fill_n(samples, take, 0.0f);
        }
        m_frameFill += take;
        done += take;
        if (m_frameFill == m_codec->frame_size)
            EncodeFrame();
    }
}

void AacEncoder::EncodeFrame()
{
    // The last frame may be short: the encoder accepts that once, at the end.
    m_frame->nb_samples = m_frameFill;
    m_frame->pts = m_frameStart;
    CheckFfmpeg("avcodec_send_frame", avcodec_send_frame(m_codec.get(), m_frame.get()));
    m_frameStart += m_frameFill;
    m_frameFill = 0;
    WritePackets();
}

void AacEncoder::Flush()
{
    if (m_frameFill > 0)
        EncodeFrame();
    CheckFfmpeg("avcodec_send_frame(flush)", avcodec_send_frame(m_codec.get(), /*frame*/ nullptr));
    WritePackets();
}

void AacEncoder::WritePackets()
{
    m_muxer.WritePackets(*m_codec, m_streamIndex);
}

} // namespace Veltrix::VideoEncoding
