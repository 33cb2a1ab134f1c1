#pragma once

namespace Veltrix::Core::Animations {

// What a frame's bitmap reference points at.
enum class BitmapProxyType {
    VideoFrame = 0,
    Image = 1,
    None = 2,
};

} // namespace Veltrix::Core::Animations
