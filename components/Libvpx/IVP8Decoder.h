#pragma once

#include "runtime/activation/IInspectable.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Libvpx {

// The character video's decoder, activated as "Libvpx.VP8Decoder".
//
// The video is one VP8 stream in an IVF container; an index names its animations in
// stream order, each starting where the previous one ended. Set-up, in this order:
// SetVP8Data, UpdateIndex once per index line, InitDecoder, GetImageWidth/Height,
// CreateBGRA32Buffer. Then any frame may be decoded, in any order.
//
// Frame numbers: `frameIndex` is the frame's number in the whole stream (the animation's
// start frame plus the frame within it), which is what the engine's frame references
// hold; `animationName` must name an indexed animation that contains that frame.
//
// Decoding: frames asked in order decode one frame each; a jump decodes forward from
// the nearest key frame at or before the target; the frame decoded last is returned
// again without decoding anything.
//
// Errors: a call out of order is an InvalidOperationException; an unknown name or a
// frame outside its animation is an ArgumentException (ArgumentOutOfRangeException for
// the frame); a destination too small is an ArgumentException; a stream that is not VP8
// in IVF, truncated, announces a picture wider or taller than 4096 pixels (refused by
// InitDecoder, before anything is allocated for it), or fails to decode is a PlatformException with
// HResults::InvalidData (HResults::OutOfMemory when the decoder runs out of memory).
// A failed decode leaves the component usable: the next call starts again from a key frame.
//
// Threads: one caller at a time (the engine serialises its calls with a lock); the
// component itself locks nothing.
class IVP8Decoder : public Runtime::IInspectable {
public:
    // Keeps the whole video file; forgets any earlier stream with its index and needs the
    // index and InitDecoder again.
    virtual void SetVP8Data(std::vector<uint8_t> data) = 0;
    // The same without a copy: `data` stays where it is (a mapped file, say) and `owner`,
    // which keeps it alive and unchanged, is held until another stream is set or the
    // component goes.
    virtual void SetVP8Data(std::span<const uint8_t> data, std::shared_ptr<const void> owner) = 0;
    // Appends one animation of `frameCount` frames (>= 0) to the index. A later line with
    // the same name replaces the earlier one's range, as the engine's index does.
    virtual void UpdateIndex(const std::string& animationName, int32_t frameCount) = 0;
    // Reads the stream's frame table and opens the decoder.
    virtual void InitDecoder() = 0;

    // The frame size in pixels (after InitDecoder).
    virtual int32_t GetImageWidth() const = 0;
    virtual int32_t GetImageHeight() const = 0;

    // Sets the frame size the callers' buffers hold: `pixelCount` (= width x height)
    // pixels. Frames are converted straight into the caller's destination.
    virtual void CreateBGRA32Buffer(int32_t pixelCount) = 0;

    // Writes the frame into `destination` as bytes B, G, R, A (A = 255), rows top first,
    // width x height pixels without padding. `destination` holds at least width x height x 4 bytes.
    virtual void DecodeFrameAndGetBGRA8x4Buffer(const std::string& animationName, int32_t frameIndex,
                                                std::span<uint8_t> destination) = 0;
    // The frame as a new byte array in the same layout.
    virtual std::vector<uint8_t> DecodeFrameAndGetBGRA8x4Buffer(const std::string& animationName,
                                                                int32_t frameIndex) = 0;
    // Writes the frame into `destination` as 32-bit pixels 0xAARRGGBB (BGRA in memory on
    // this little-endian platform); `destination` holds at least width x height pixels.
    virtual void DecodeFrameAndUpdateBGRA32Buffer(const std::string& animationName, int32_t frameIndex,
                                                  std::span<uint32_t> destination) = 0;
};

} // namespace Libvpx
