#include "components/Libvpx/internal/I420ToBgra.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Libvpx {

namespace {

// BT.601 studio range in 16-bit fixed point:
//   R = 1.164 (Y - 16) + 1.596 (V - 128)
//   G = 1.164 (Y - 16) - 0.392 (U - 128) - 0.813 (V - 128)
//   B = 1.164 (Y - 16) + 2.017 (U - 128)
constexpr int Shift = 16;
constexpr int Round = 1 << (Shift - 1);
constexpr int CoefY = 76309;
constexpr int CoefRV = 104597;
constexpr int CoefGU = 25675;
constexpr int CoefGV = 53279;
constexpr int CoefBU = 132201;

// The chroma part of each colour for one row of chroma samples, with the rounding
// constant folded in, so that the per-pixel loop is one multiply, three adds and clamps.
struct ChromaRow {
    std::vector<int32_t> R, G, B;
    explicit ChromaRow(int samples) : R(static_cast<size_t>(samples)), G(R.size()), B(R.size()) {}

    void Fill(const uint8_t* u, const uint8_t* v)
    {
        for (size_t c = 0; c < R.size(); ++c) {
            const int32_t du = u[c] - 128;
            const int32_t dv = v[c] - 128;
            R[c] = CoefRV * dv + Round;
            G[c] = -CoefGU * du - CoefGV * dv + Round;
            B[c] = CoefBU * du + Round;
        }
    }
};

inline uint32_t Clamp8(int32_t value) { return static_cast<uint32_t>(std::clamp(value >> Shift, 0, 255)); }

inline uint32_t Pixel(int32_t luma, int32_t r, int32_t g, int32_t b)
{
    return 0xff000000u | Clamp8(luma + r) << 16 | Clamp8(luma + g) << 8 | Clamp8(luma + b);
}

void ConvertRow(const uint8_t* y, const ChromaRow& chroma, int width, uint32_t* out)
{
    const int pairs = width / 2;
    for (int c = 0; c < pairs; ++c) {
        const int32_t r = chroma.R[c], g = chroma.G[c], b = chroma.B[c];
        const int32_t luma0 = (y[2 * c] - 16) * CoefY;
        const int32_t luma1 = (y[2 * c + 1] - 16) * CoefY;
        out[2 * c] = Pixel(luma0, r, g, b);
        out[2 * c + 1] = Pixel(luma1, r, g, b);
    }
    if (width % 2 != 0) {
        const int c = pairs;
        out[width - 1] = Pixel((y[width - 1] - 16) * CoefY, chroma.R[c], chroma.G[c], chroma.B[c]);
    }
}

} // namespace

void I420ToBgra(Plane y, Plane u, Plane v, int width, int height, uint32_t* destination)
{
    ChromaRow chroma((width + 1) / 2);
    for (int row = 0; row < height; ++row) {
        if (row % 2 == 0)
            chroma.Fill(u.Data + static_cast<ptrdiff_t>(row / 2) * u.Stride, v.Data + static_cast<ptrdiff_t>(row / 2) * v.Stride);
        ConvertRow(y.Data + static_cast<ptrdiff_t>(row) * y.Stride, chroma, width,
                   destination + static_cast<ptrdiff_t>(row) * width);
    }
}

} // namespace Libvpx
