#pragma once

#include "runtime/activation/IInspectable.h"

#include <cstdint>
#include <span>

namespace Veltrix::VideoEncoding {

// An MP4 file being written: one H.264 video stream (840000 bit/s, 10 fps) and one AAC
// audio stream (48000 Hz mono). Each stream keeps its own clock in units of 100 ns,
// starting at 0: a frame or an audio chunk is stamped with its stream's clock and
// advances it; a tick advances it without data, leaving a gap.
//
// Every failure throws Runtime::PlatformException with a result code:
// HResults::InvalidArg for a refused argument (nothing is written, the encoder goes on),
// HResults::IllegalMethodCall for a call after Finalize or after an earlier failure,
// otherwise the code of the failing library or stream call (the file is then unusable).
// One caller at a time; no method is thread-safe.
class IVideoEncoder : public Runtime::IInspectable {
public:
    // A frame of width x height pixels, rows from top to bottom, each pixel 32 bits:
    // bytes blue, green, red, alpha (the alpha is ignored). It shows for
    // durationInMiliseconds (at least 1).
    virtual void AddFrame(std::span<const int32_t> videoFrameBuffer, uint32_t durationInMiliseconds) = 0;
    virtual void AddFrame(std::span<const uint8_t> videoFrameBuffer, uint32_t durationInMiliseconds) = 0;
    // 16-bit little-endian mono PCM at 48000 Hz; a trailing odd byte is ignored.
    virtual void AddAudioSample(std::span<const uint8_t> Samples) = 0;
    // Gaps: the audio gap plays as silence, the video gap keeps the last frame showing.
    virtual void AddAudioTick(uint32_t durationInMiliseconds) = 0;
    virtual void AddVideoTick(uint32_t durationInMiliseconds) = 0;
    // Flushes both encoders and completes the file. Nothing may be added afterwards.
    virtual void Finalize() = 0;
};

} // namespace Veltrix::VideoEncoding
