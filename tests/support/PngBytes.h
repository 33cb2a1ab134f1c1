#pragma once

// A picture encoded as PNG, as a server sends one. For programs that link Qt's GUI module.

#include "tests/support/PictureBytes.h"

#include <QColor>
#include <QImage>

#include <string>

namespace TestSupport {

inline std::string PngBytes(const QImage& picture) { return PictureBytes(picture, "PNG"); }

// A small picture of one colour.
inline std::string PngBytes(int width = 8, int height = 8, QColor colour = Qt::red)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return PngBytes(picture);
}

} // namespace TestSupport
