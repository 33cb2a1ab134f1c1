#pragma once

#include <QImage>
#include <QRect>

namespace TestSupport {

// Pixels of the picture that are (nearly) pure magenta, the colour test overlays are
// drawn in, and their bounds.
inline int MagentaPixels(const QImage& shot, QRect& bounds)
{
    const QImage image = shot.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    bounds = QRect();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 240 && qGreen(p) < 15 && qBlue(p) > 240) {
                ++count;
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return count;
}

} // namespace TestSupport
