#pragma once

#include "recording/Recording/IFrameInfo.h"

#include <memory>

namespace Veltrix::Core::Animations {
class AnimationElement;
}

namespace Veltrix::Core::Recording {

// A recorded frame kept as a description (the engine's element), drawn by the engine
// when its pixels are asked for.
class VideoFrameInfo final : public IFrameInfo {
public:
    // Keeps a clone of `element`, so later changes to the live element do not reach the clip.
    VideoFrameInfo(const Animations::AnimationElement& element, int32_t durationInMiliseconds);

    std::shared_ptr<const Animations::AnimationElement> Element() const { return element; }

    int32_t DurationInMiliseconds() const override { return duration; }
    void SetDurationInMiliseconds(int32_t value) override { duration = value; }
    // The engine draws the element on the UI thread while the caller waits; what the
    // engine throws reaches the caller. Any thread except one the UI thread waits for.
    void GetFramePixelBuffer(std::span<uint8_t> buffer) override;

private:
    std::shared_ptr<Animations::AnimationElement> element;
    int32_t duration;
};

} // namespace Veltrix::Core::Recording
