#pragma once

// Synthetic character videos for the decoder's tests and benchmarks: distinct frames
// encoded with libvpx into VP8 in IVF, key frames at every animation start and at most
// `KeyFrameDistance` frames apart.

#include "components/Libvpx/IVP8Decoder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ComponentsTest {

struct Animation {
    std::string Name;
    int32_t FrameCount = 0;
};

struct VideoOptions {
    int Width = 64;
    int Height = 96;
    int KeyFrameDistance = 8;
};

// One 4:2:0 picture with tightly packed planes.
struct I420Picture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Y, U, V;
};

// The source picture of stream frame `frame`: gradients and a bright square that move
// with the frame number, so neighbouring frames differ everywhere.
I420Picture SourcePicture(int width, int height, int frame);

// A picture of one colour.
I420Picture SolidPicture(int width, int height, uint8_t y, uint8_t u, uint8_t v);

// Encodes the animations' frames back to back (SourcePicture of each stream frame).
std::vector<uint8_t> EncodeVideo(const std::vector<Animation>& animations, const VideoOptions& options = {});

// Encodes the given pictures, a key frame at the first.
std::vector<uint8_t> EncodePictures(const std::vector<I420Picture>& pictures);

// The decoder component, activated and set up as the engine does it: the stream, one
// index line per animation, InitDecoder, a frame buffer.
std::shared_ptr<Libvpx::IVP8Decoder> OpenDecoder(std::vector<uint8_t> video, const std::vector<Animation>& index);

// A 54-byte IVF file of one key frame that holds nothing but its header: the picture
// size it announces (up to 16383 x 16383) and no picture data, so it opens but no frame
// decodes.
std::vector<uint8_t> KeyFrameHeaderOnlyVideo(int width, int height);

// The byte offset of packet `packet`'s VP8 data in an IVF file.
size_t PacketOffset(const std::vector<uint8_t>& video, int packet);

// BT.601 studio-range conversion in floating point: the reference for the decoder's
// integer conversion. Pixels are 0xFFRRGGBB.
std::vector<uint32_t> ReferenceBgra(const I420Picture& picture);

// The mean absolute difference of the colour channels of two frames.
double MeanAbsoluteDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

} // namespace ComponentsTest
