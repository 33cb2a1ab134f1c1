#pragma once

#include <QColor>

class QImage;

namespace Windows::UI::Xaml::Media::Imaging {

// Pixel operations on writeable bitmaps: QImages of Format_ARGB32_Premultiplied (blue,
// green, red, alpha bytes in memory). Other formats are converted first. Any thread,
// one thread per image at a time.
class WriteableBitmapCustomExtensions {
public:
    WriteableBitmapCustomExtensions() = delete;

    // Multiplies each of blue, green, red and alpha by the tint's same channel / 255
    // (truncated): opaque white leaves the picture as it is, opaque red keeps red and
    // alpha and zeroes blue and green.
    static void Tint(QImage& target, const QColor& tintColor);

    // Adds the colour's red, green and blue to each pixel's (capped at 255) and
    // multiplies alpha by the colour's alpha byte (capped at 255).
    static void Add(QImage& target, const QColor& addColor);
};

} // namespace Windows::UI::Xaml::Media::Imaging
