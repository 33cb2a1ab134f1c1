#pragma once

#include <cstdint>
#include <span>

namespace Veltrix::Core::Recording {

// One frame of a recorded clip: how long it shows and how to get its picture.
class IFrameInfo {
public:
    virtual ~IFrameInfo() = default;

    virtual int32_t DurationInMiliseconds() const = 0;
    virtual void SetDurationInMiliseconds(int32_t value) = 0;
    // Fills `buffer` (video width x height, 4 bytes per pixel B, G, R, A, rows top first)
    // with the frame's picture. Any thread.
    virtual void GetFramePixelBuffer(std::span<uint8_t> buffer) = 0;
};

} // namespace Veltrix::Core::Recording
