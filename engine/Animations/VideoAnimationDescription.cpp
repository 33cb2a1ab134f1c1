/*
 * Maps an index within an animation to its stream frame: with StartFrame 100 and 5 frames, index 3
 * gives 103 and index 5 gives none.
 */
#include "engine/Animations/VideoAnimationDescription.h"

namespace Veltrix::Core::Animations {

std::optional<BitmapProxy> VideoAnimationDescription::CreateProxyForFrame(int32_t index) const
{
    if (index >= frameCount)
        return std::nullopt;
    return BitmapProxy(name, startFrame + index);
}

} // namespace Veltrix::Core::Animations
