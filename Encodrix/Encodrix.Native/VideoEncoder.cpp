/*
 * Checks a clip's settings and calls, keeps the video and audio clocks in 100 ns units, and drives
 * the H.264 and AAC encoders that share one MP4 muxer. Each frame advances the video clock, then
 * lets audio encode up to it. A failure inside a write marks the encoder Failed. Finalize drains
 * both encoders and completes the file; after either outcome, every call is refused.
 */
#include "Encodrix/Encodrix.Native/VideoEncoder.h"

#include "Encodrix/Encodrix.Native/AacEncoder.h"
#include "Encodrix/Encodrix.Native/Clock.h"
#include "Encodrix/Encodrix.Native/H264Encoder.h"
#include "Encodrix/Encodrix.Native/Mp4Muxer.h"
#include "runtime/Exceptions.h"

#include <string>

namespace Veltrix::VideoEncoding {

namespace {

using Runtime::HResults::IllegalMethodCall;
using Runtime::HResults::InvalidArg;
using Runtime::PlatformException;

// Runs in the initializer list before the muxer is made, so a bad argument throws before the muxer
// uses the stream; a 640x360 frame needs 640*360*4 = 921600 bytes.
size_t CheckedFrameBytes(int32_t width, int32_t height, const Runtime::IRandomAccessStream* stream)
{
    if (!stream)
        throw PlatformException(InvalidArg, "VideoEncoder: the stream is null");
    // H.264 in 4:2:0 stores colour for 2x2 blocks of pixels, so sizes must be even.
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0)
        throw PlatformException(InvalidArg, "VideoEncoder: width and height must be positive and even, not " +
                                                std::to_string(width) + "x" + std::to_string(height));
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

} // namespace

VideoEncoder::VideoEncoder(int32_t width, int32_t height, std::shared_ptr<Runtime::IRandomAccessStream> stream)
    : m_width(width)
    , m_height(height)
    , m_frameBytes(CheckedFrameBytes(width, height, stream.get()))
    , m_muxer(std::make_unique<Mp4Muxer>(std::move(stream)))
    , m_video(std::make_unique<H264Encoder>(width, height, *m_muxer))
    , m_audio(std::make_unique<AacEncoder>(*m_muxer))
{
    // Both encoders have added their streams by now, which the header needs.
    m_muxer->WriteHeader();
}

VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::RequireWriting(const char* call) const
{
    if (m_state == State::Finalized)
        throw PlatformException(IllegalMethodCall, std::string(call) + ": the encoder is already finalized");
    if (m_state == State::Failed)
        throw PlatformException(IllegalMethodCall,
                                std::string(call) + ": an earlier call failed, so the file is unusable");
}

template <typename Step>
void VideoEncoder::Write(Step step)
{
    try {
        step();
    } catch (...) {
        // The error is rethrown unchanged; only the state records it.
        m_state = State::Failed;
        throw;
    }
}

void VideoEncoder::AddFrame(std::span<const int32_t> videoFrameBuffer, uint32_t durationInMiliseconds)
{
    // Each int32 holds one BGRA pixel, so the byte count is four per element.
    AddFrameBytes(reinterpret_cast<const uint8_t*>(videoFrameBuffer.data()), videoFrameBuffer.size_bytes(),
                  durationInMiliseconds);
}

void VideoEncoder::AddFrame(std::span<const uint8_t> videoFrameBuffer, uint32_t durationInMiliseconds)
{
    AddFrameBytes(videoFrameBuffer.data(), videoFrameBuffer.size(), durationInMiliseconds);
}

void VideoEncoder::AddFrameBytes(const uint8_t* pixels, size_t bytes, uint32_t durationInMiliseconds)
{
    RequireWriting("AddFrame");
    if (bytes != m_frameBytes)
        throw PlatformException(InvalidArg, "AddFrame: the frame holds " + std::to_string(bytes) + " bytes; a " +
                                                std::to_string(m_width) + "x" + std::to_string(m_height) +
                                                " frame needs " + std::to_string(m_frameBytes));
    // A frame of no length would share its time with the next one, which MP4 cannot hold.
    if (durationInMiliseconds == 0)
        throw PlatformException(InvalidArg, "AddFrame: a frame must last at least 1 ms");
    // 100 ms becomes 1,000,000 clock units.
    const int64_t duration = int64_t{durationInMiliseconds} * kClockUnitsPerMs;
    Write([&] {
        m_video->Encode(pixels, m_videoTime, duration);
        // The clock moves before the audio step, so audio is encoded up to the end of this frame.
        m_videoTime += duration;
        m_audio->EncodeUntil(m_videoTime);
    });
}

void VideoEncoder::AddAudioSample(std::span<const uint8_t> Samples)
{
    RequireWriting("AddAudioSample");
    // A PCM chunk of 960 bytes is 480 samples, which moves the audio clock by 100,000 units after
    // the step.
    const auto sampleCount = static_cast<int64_t>(Samples.size() / 2);
    Write([&] {
        m_audio->Add(Samples, m_audioTime);
        m_audio->EncodeUntil(m_videoTime);
    });
    // Truncated to whole clock units, as the stream's clock counts them.
    m_audioTime += sampleCount * kClockUnitsPerSecond / AacEncoder::kSampleRate;
}

void VideoEncoder::AddAudioTick(uint32_t durationInMiliseconds)
{
    RequireWriting("AddAudioTick");
    // Moves the audio clock without samples; the next chunk then starts later and the AAC encoder
    // fills the gap with silence.
    m_audioTime += int64_t{durationInMiliseconds} * kClockUnitsPerMs;
}

void VideoEncoder::AddVideoTick(uint32_t durationInMiliseconds)
{
    RequireWriting("AddVideoTick");
    m_videoTime += int64_t{durationInMiliseconds} * kClockUnitsPerMs;
}

void VideoEncoder::Finalize()
{
    RequireWriting("Finalize");
    Write([&] {
        m_video->Flush();
        m_audio->Flush();
        m_muxer->WriteTrailer();
    });
    // Reached only when every step succeeded; a failure leaves the state Failed and the encoders
    // to the destructor.
    m_state = State::Finalized;
    // Nothing more can be written, so the encoders' threads and buffers go now.
    m_audio.reset();
    m_video.reset();
    m_muxer.reset();
}

} // namespace Veltrix::VideoEncoding
