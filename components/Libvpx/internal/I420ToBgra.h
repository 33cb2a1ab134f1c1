#pragma once

#include <cstdint>

namespace Libvpx {

// One 8-bit plane of a picture: `Stride` bytes from one row to the next.
struct Plane {
    const uint8_t* Data = nullptr;
    int Stride = 0;
};

// Converts a 4:2:0 picture (BT.601, studio range, as VP8 defines its colour space) to
// 32-bit pixels 0xFFRRGGBB (bytes B, G, R, A), `width` x `height`, rows of `width`
// pixels without padding; `destination` needs no particular alignment.
// Odd sizes: the last column and row use the last chroma sample. Done by libyuv;
// PlatformException(Fail) when it refuses the arguments.
void I420ToBgra(Plane y, Plane u, Plane v, int width, int height, uint8_t* destination);

} // namespace Libvpx
