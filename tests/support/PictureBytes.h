#pragma once

// Pictures encoded as a server sends them: in any format Qt writes, and as GIF, which Qt
// reads but does not write. For programs that link Qt's GUI module.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <string>

namespace TestSupport {

// `format` as QImage::save names it ("PNG", "JPEG", "BMP", "XBM").
inline std::string PictureBytes(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes.toStdString();
}

// A GIF of red and blue stripes 8 rows high. Its image data holds a clear code before every
// other pixel, so that the code table never grows past 3-bit codes: no compression, and no
// encoder to write.
inline std::string GifBytes(int width = 64, int height = 64)
{
    std::string gif = "GIF89a";
    const auto word = [&gif](int value) {
        gif += static_cast<char>(value & 0xFF);
        gif += static_cast<char>(value >> 8);
    };
    word(width);
    word(height);
    gif += std::string("\x80\0\0", 3);   // a global table of two colours; background 0; no aspect ratio
    gif += std::string("\xff\0\0\0\0\xff", 6);   // red, blue
    gif += ',';   // the image: at 0,0, the whole screen, no local table
    word(0);
    word(0);
    word(width);
    word(height);
    gif += '\0';
    constexpr unsigned MinimumCodeSize = 2, Clear = 4, End = 5, CodeBits = 3;
    gif += static_cast<char>(MinimumCodeSize);
    std::string data;
    unsigned pending = 0, pendingBits = 0;
    const auto code = [&](unsigned value) {
        pending |= value << pendingBits;
        for (pendingBits += CodeBits; pendingBits >= 8; pendingBits -= 8, pending >>= 8)
            data += static_cast<char>(pending & 0xFF);
    };
    for (int pixel = 0; pixel < width * height; ++pixel) {
        if (pixel % 2 == 0)
            code(Clear);
        code(static_cast<unsigned>(pixel / width / 8 % 2));
    }
    code(End);
    if (pendingBits > 0)
        data += static_cast<char>(pending);
    for (std::size_t at = 0; at < data.size(); at += 255) {   // sub-blocks of at most 255 bytes
        const std::size_t size = std::min<std::size_t>(255, data.size() - at);
        gif += static_cast<char>(size);
        gif += data.substr(at, size);
    }
    gif += '\0';   // the last sub-block
    gif += ';';    // the trailer
    return gif;
}

} // namespace TestSupport
