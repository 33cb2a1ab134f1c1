#pragma once

#include "engine/Animations/IAnimationDescription.h"

#include <cstdint>
#include <map>
#include <string>

namespace Veltrix::Core::Animations {

// One line of the animation index: a run of frames of the character video.
class VideoAnimationDescription final : public IAnimationDescription {
public:
    VideoAnimationDescription(std::string name, int32_t startFrame, int32_t frameCount)
        : name(std::move(name)), startFrame(startFrame), frameCount(frameCount) {}

    const std::string& Name() const override { return name; }
    int32_t FrameCount() const override { return frameCount; }
    // The animation's first frame in the whole video stream.
    int32_t StartFrame() const { return startFrame; }
    // Frame within the animation -> sound file name started on that frame.
    const std::map<int32_t, std::string>& Sounds() const { return sounds; }
    std::map<int32_t, std::string>& Sounds() { return sounds; }

    // A video reference to stream frame StartFrame + index; none at or past FrameCount.
    std::optional<BitmapProxy> CreateProxyForFrame(int32_t index) const override;

private:
    std::string name;
    int32_t startFrame = 0;
    int32_t frameCount = 0;
    std::map<int32_t, std::string> sounds;
};

} // namespace Veltrix::Core::Animations
