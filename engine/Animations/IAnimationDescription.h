#pragma once

#include "engine/Animations/BitmapProxy.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Veltrix::Core::Animations {

// A named run of frames that animations copy into their frame lists.
class IAnimationDescription {
public:
    virtual ~IAnimationDescription() = default;

    virtual const std::string& Name() const = 0;
    virtual int32_t FrameCount() const = 0;
    // The reference to frame `index` of this animation, or none past its end.
    virtual std::optional<BitmapProxy> CreateProxyForFrame(int32_t index) const = 0;
};

} // namespace Veltrix::Core::Animations
