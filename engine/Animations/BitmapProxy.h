#pragma once

#include "engine/Animations/BitmapProxyType.h"

#include <QUrl>

#include <cstdint>
#include <string>

namespace Veltrix::Core::Animations {

// A reference to one bitmap of a frame: a frame of the character video or an image file.
struct BitmapProxy {
    // A reference to frame `frameIndex` (numbered in the whole video stream) of `animationName`.
    BitmapProxy(std::string animationName, int32_t frameIndex)
        : Type(BitmapProxyType::VideoFrame), AnimationName(std::move(animationName)), FrameIndex(frameIndex) {}
    // A reference to an image file.
    explicit BitmapProxy(QUrl fileUri) : Type(BitmapProxyType::Image), FileUri(std::move(fileUri)) {}

    BitmapProxy Clone() const { return *this; }
    bool operator==(const BitmapProxy&) const = default;
    // "BitmapProxy src:<source> x:<x> y:<y> w:<width> h:<height>)"
    std::string ToString() const;

    BitmapProxyType Type = BitmapProxyType::None;
    // Position and size are in video pixels (else scene pixels).
    bool VideoSpace = false;
    // Drawing order, smallest first.
    int32_t ZIndex = 0;
    QUrl FileUri;
    std::string AnimationName;
    int32_t FrameIndex = 0;
    double X = 0;
    double Y = 0;
    // -1: the bitmap's own size.
    double Width = -1;
    double Height = -1;
};

} // namespace Veltrix::Core::Animations
