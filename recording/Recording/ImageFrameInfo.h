#pragma once

#include "recording/Recording/IFrameInfo.h"

#include <QImage>

#include <memory>
#include <vector>

namespace Veltrix::Core::Recording {

// A recorded frame kept as pixels (the closing picture of a clip).
class ImageFrameInfo final : public IFrameInfo {
public:
    ImageFrameInfo(std::vector<uint8_t> pixelData, int32_t durationInMiliseconds)
        : pixelBuffer(std::move(pixelData)), duration(durationInMiliseconds) {}

    // The picture as a frame of width x height: scaled to that size when it has another
    // (its bytes would otherwise fill the rows at the wrong stride and shear the picture).
    static std::shared_ptr<ImageFrameInfo> FromBitmapImage(const QImage& image, int32_t width, int32_t height,
                                                           int32_t durationInMiliseconds);

    // 4 bytes per pixel B, G, R, A (premultiplied), rows top first.
    const std::vector<uint8_t>& PixelData() const { return pixelBuffer; }

    int32_t DurationInMiliseconds() const override { return duration; }
    void SetDurationInMiliseconds(int32_t value) override { duration = value; }
    // Copies as many bytes as both hold from the start of the pixels. Any thread.
    void GetFramePixelBuffer(std::span<uint8_t> buffer) override;

private:
    std::vector<uint8_t> pixelBuffer;
    int32_t duration;
};

} // namespace Veltrix::Core::Recording
