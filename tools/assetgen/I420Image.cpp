/*
 * Converts an RGB picture into I420 planes: each 2 x 2 block of pixels gets four luma samples of
 * its own and one U and one V sample taken from the block's average colour. The arithmetic is
 * fixed-point, with a shift by 8 and offsets of 16 for luma and 128 for chroma.
 */
#include "tools/assetgen/I420Image.h"

#include <stdexcept>

namespace AssetGen {

namespace {

// Worked ends: black gives (0 + 128) >> 8 = 0, plus 16 = 16; white gives (220 · 255 + 128) >> 8 =
// 219, plus 16 = 235.
uint8_t Luma(int r, int g, int b) { return uint8_t(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16); }
// The U and V coefficients each sum to zero, so any grey gives 128.
uint8_t ChromaU(int r, int g, int b) { return uint8_t(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128); }
uint8_t ChromaV(int r, int g, int b) { return uint8_t(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128); }

} // namespace

I420Image I420Image::FromRgb(const QImage& source)
{
    I420Image out;
    FromRgb(source, out);
    return out;
}

void I420Image::FromRgb(const QImage& source, I420Image& out)
{
    if (source.width() % 2 != 0 || source.height() % 2 != 0)
        throw std::invalid_argument("I420 needs an even width and height");
    // Converting to RGB32 makes each scanline a QRgb array read directly below; a source already
    // in that format is used as it is.
    const QImage image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    out.Width = image.width();
    out.Height = image.height();
    const int chromaWidth = out.Width / 2;
    out.Y.resize(size_t(out.Width) * out.Height);
    out.U.resize(size_t(chromaWidth) * (out.Height / 2));
    out.V.resize(out.U.size());
    for (int y = 0; y < out.Height; y += 2) {
        const auto* top = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* bottom = reinterpret_cast<const QRgb*>(image.constScanLine(y + 1));
        uint8_t* lumaTop = out.Y.data() + size_t(y) * out.Width;
        uint8_t* lumaBottom = lumaTop + out.Width;
        uint8_t* u = out.U.data() + size_t(y / 2) * chromaWidth;
        uint8_t* v = out.V.data() + size_t(y / 2) * chromaWidth;
        for (int x = 0; x < out.Width; x += 2) {
            const QRgb quad[4] = {top[x], top[x + 1], bottom[x], bottom[x + 1]};
            uint8_t* luma[4] = {lumaTop + x, lumaTop + x + 1, lumaBottom + x, lumaBottom + x + 1};
            int r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                const int pr = qRed(quad[k]), pg = qGreen(quad[k]), pb = qBlue(quad[k]);
                *luma[k] = Luma(pr, pg, pb);
                r += pr;
                g += pg;
                b += pb;
            }
            // (sum + 2) / 4 is the block average rounded to nearest, e.g. a red sum of 1021 gives
            // 255.
            u[x / 2] = ChromaU((r + 2) / 4, (g + 2) / 4, (b + 2) / 4);
            v[x / 2] = ChromaV((r + 2) / 4, (g + 2) / 4, (b + 2) / 4);
        }
    }
}

} // namespace AssetGen
