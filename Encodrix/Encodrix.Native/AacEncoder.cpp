/*
 * Turns 16-bit little-endian PCM into AAC packets for the muxer's stream. Add places each chunk on
 * a 48000 Hz sample timeline and queues it. EncodeUntil and Flush fill the reused planar float
 * frame from the queue, with silence in any gaps, and send it to the encoder. WritePackets then
 * drains the ready packets into the muxer.
 */
#include "Encodrix/Encodrix.Native/AacEncoder.h"

#include "Encodrix/Encodrix.Native/Clock.h"
#include "Encodrix/Encodrix.Native/FfmpegError.h"
#include "runtime/Exceptions.h"

#include <algorithm>

namespace Veltrix::VideoEncoding {

namespace {

constexpr int64_t kAudioBitRate = 96'000; // 12000 bytes per second

const AVCodec* FindAac()
{
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        throw Runtime::PlatformException(Runtime::HResults::Fail, "avcodec_find_encoder_by_name: no aac encoder");
    return codec;
}

// Rounds to the nearest sample: 10,000 clock units (1 ms) give 48 samples.
int64_t ToSamples(int64_t clockTime)
{
    return av_rescale(clockTime, AacEncoder::kSampleRate, kClockUnitsPerSecond);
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
    codec.bit_rate = kAudioBitRate;
    codec.time_base = AVRational{1, kSampleRate};
    // The flag must be set before avcodec_open2, which is when the encoder decides where its
    // set-up data goes.
    if (muxer.NeedsGlobalHeader())
        codec.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    CheckFfmpeg("avcodec_open2(aac)", avcodec_open2(&codec, codec.codec, /*options*/ nullptr));
    m_streamIndex = muxer.AddStream(codec);

    m_frame->format = codec.sample_fmt;
    m_frame->sample_rate = kSampleRate;
    // frame_size is known only once the codec is open, and the buffer allocated below holds that
    // many samples.
    m_frame->nb_samples = codec.frame_size;
    CheckFfmpeg("av_channel_layout_copy", av_channel_layout_copy(&m_frame->ch_layout, &codec.ch_layout));
    CheckFfmpeg("av_frame_get_buffer", av_frame_get_buffer(m_frame.get(), /*align*/ 0));
}

void AacEncoder::Add(std::span<const uint8_t> pcm, int64_t start)
{
    // An odd last byte is ignored, and starting no earlier than End() keeps the queued chunks in
    // order and apart.
    const size_t count = pcm.size() / 2;
    if (count == 0)
        return;
    Chunk chunk{std::max(ToSamples(start), End()), std::vector<int16_t>(count)};
    for (size_t i = 0; i < count; ++i)
        chunk.samples[i] = static_cast<int16_t>(static_cast<uint16_t>(pcm[2 * i] | pcm[2 * i + 1] << 8));
    m_chunks.push_back(std::move(chunk));
}

void AacEncoder::EncodeUntil(int64_t time)
{
    // Capping at End() stops frames from being encoded before their samples are given.
    EncodeFramesUntil(std::min(ToSamples(time), End()));
}

void AacEncoder::Flush()
{
    EncodeFramesUntil(End());
    // The encoder takes one short frame, at the end.
    if (const int64_t rest = End() - m_frameStart; rest > 0)
        EncodeFrame(static_cast<int>(rest));
    CheckFfmpeg("avcodec_send_frame(flush)", avcodec_send_frame(m_codec.get(), /*frame*/ nullptr));
    WritePackets();
}

void AacEncoder::EncodeFramesUntil(int64_t limit)
{
    // With a frame size of 1024 and a limit of 2500, frames at 0 and 1024 are encoded and 452
    // samples wait.
    while (m_frameStart + m_codec->frame_size <= limit)
        EncodeFrame(m_codec->frame_size);
}

void AacEncoder::EncodeFrame(int count)
{
    AVFrame* frame = m_frame.get();
    // The encoder may still hold the previous buffer, so the frame gets one it can overwrite;
    // zero-filling then turns gaps into silence.
    CheckFfmpeg("av_frame_make_writable", av_frame_make_writable(frame));
    auto* out = reinterpret_cast<float*>(frame->data[0]);
    std::fill_n(out, count, 0.0f);
    const int64_t frameEnd = m_frameStart + count;
    for (const Chunk& chunk : m_chunks) {
        // Chunks are in order, so none after this one reaches into the frame.
        if (chunk.start >= frameEnd)
            break;
        const int64_t from = std::max(chunk.start, m_frameStart);
        const int64_t to = std::min(chunk.End(), frameEnd);
        for (int64_t i = from; i < to; ++i)
            out[i - m_frameStart] = static_cast<float>(chunk.samples[static_cast<size_t>(i - chunk.start)]) / 32768.0f;
    }
    // A chunk that runs past the frame stays for the next one.
    while (!m_chunks.empty() && m_chunks.front().End() <= frameEnd)
        m_chunks.pop_front();

    frame->nb_samples = count;
    frame->pts = m_frameStart;
    CheckFfmpeg("avcodec_send_frame", avcodec_send_frame(m_codec.get(), frame));
    m_frameStart = frameEnd;
    WritePackets();
}

void AacEncoder::WritePackets()
{
    m_muxer.WritePackets(*m_codec, m_streamIndex);
}

} // namespace Veltrix::VideoEncoding
