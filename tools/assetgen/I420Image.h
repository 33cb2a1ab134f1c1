#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace AssetGen {

// A picture in the encoder's layout: 8-bit Y, U and V planes, chroma at half resolution,
// BT.601 studio range (Y 16..235), which is how VP8 decoders are read back to RGB.
struct I420Image
{
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Y;
    std::vector<uint8_t> U;
    std::vector<uint8_t> V;

    // Width and height must be even.
    static I420Image FromRgb(const QImage& image);
    // The same into `out`, reusing its planes' memory.
    static void FromRgb(const QImage& image, I420Image& out);
};

} // namespace AssetGen
