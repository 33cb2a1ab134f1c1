/*
 * Turns a picture into a frame that keeps its own pixels, and hands those pixels out.
 * FromBitmapImage converts the picture, scales it when its size differs, and packs its rows with
 * no gaps; GetFramePixelBuffer copies them into the encoder's buffer.
 */
#include "recording/Recording/ImageFrameInfo.h"

#include <algorithm>
#include <cstring>

namespace Veltrix::Core::Recording {

std::shared_ptr<ImageFrameInfo> ImageFrameInfo::FromBitmapImage(const QImage& image, int32_t width, int32_t height,
                                                                int32_t durationInMiliseconds)
{
    QImage picture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A zero or negative width or height keeps the picture's own size, so 0 x 720 skips scaling.
    if (width > 0 && height > 0 && picture.size() != QSize(width, height))
        picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto rowBytes = static_cast<size_t>(picture.width()) * 4;
    std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(picture.height()));
    // The rows are copied one by one from each scan line, so the vector holds exactly width x 4
    // bytes per row, whatever the image's line stride.
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(pixels.data() + rowBytes * static_cast<size_t>(y), picture.constScanLine(y), rowBytes);
    return std::make_shared<ImageFrameInfo>(std::move(pixels), durationInMiliseconds);
}

void ImageFrameInfo::GetFramePixelBuffer(std::span<uint8_t> buffer)
{
    // A shorter buffer gets a cut copy, and the tail of a longer one is left as it was.
    const auto count = std::min(pixelBuffer.size(), buffer.size());
    std::copy_n(pixelBuffer.begin(), count, buffer.begin());
}

} // namespace Veltrix::Core::Recording
