#pragma once

#include <cstdint>

namespace Veltrix::Parlora::Animations {

// The reply: the recorded speech in the character's voice with moving mouth frames.
class ITalkAnimation {
public:
    virtual ~ITalkAnimation() = default;

    // The last frame played.
    virtual int32_t LastCycle() const = 0;
    // Requests it from the engine; false when refused.
    virtual bool PlayAnimation() = 0;
    virtual void Quit() = 0;
};

} // namespace Veltrix::Parlora::Animations
