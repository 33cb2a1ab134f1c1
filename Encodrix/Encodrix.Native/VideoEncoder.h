#pragma once

#include "Encodrix/IVideoEncoder.h"
#include "runtime/storage/IRandomAccessStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Veltrix::VideoEncoding {

class AacEncoder;
class H264Encoder;
class Mp4Muxer;

// The encoder the factory creates: keeps the two stream clocks, refuses what does not
// fit, and hands frames and PCM to the H.264 and AAC encoders feeding the MP4 muxer.
// Audio is encoded as far as the video has come (the rest at Finalize), so that the
// muxer interleaves the two streams as they arrive and the AAC encoder runs while
// x264's threads work on the frames.
// Runs on the caller's thread (the clip encoding's worker), one call at a time.
class VideoEncoder final : public IVideoEncoder {
public:
    // Throws Runtime::PlatformException; see IVideoEncoderFactory::Create.
    VideoEncoder(int32_t width, int32_t height, std::shared_ptr<Runtime::IRandomAccessStream> stream);
    // Releases everything without completing the file.
    ~VideoEncoder() override;

    void AddFrame(std::span<const int32_t> videoFrameBuffer, uint32_t durationInMiliseconds) override;
    void AddFrame(std::span<const uint8_t> videoFrameBuffer, uint32_t durationInMiliseconds) override;
    void AddAudioSample(std::span<const uint8_t> Samples) override;
    void AddAudioTick(uint32_t durationInMiliseconds) override;
    void AddVideoTick(uint32_t durationInMiliseconds) override;
    void Finalize() override;

private:
    enum class State { Writing, Finalized, Failed };

    void AddFrameBytes(const uint8_t* pixels, size_t bytes, uint32_t durationInMiliseconds);
    // Refuses a call once the file is complete or broken.
    void RequireWriting(const char* call) const;
    // Runs a step that writes to the file; a failure leaves the file unusable, so the
    // encoder refuses everything afterwards.
    template <typename Step>
    void Write(Step step);

    int32_t m_width;
    int32_t m_height;
    size_t m_frameBytes;
    int64_t m_videoTime = 0; // clock units (100 ns) of the next frame
    int64_t m_audioTime = 0; // clock units (100 ns) of the next audio chunk
    State m_state = State::Writing;
    // Declared in this order so that the encoders, which write through the muxer, go first.
    std::unique_ptr<Mp4Muxer> m_muxer;
    std::unique_ptr<H264Encoder> m_video;
    std::unique_ptr<AacEncoder> m_audio;
};

} // namespace Veltrix::VideoEncoding
