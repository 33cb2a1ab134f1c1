#pragma once

#include "engine/Parlora/Animations/IListenAnimation.h"

#include <memory>

namespace Veltrix::Parlora::Animations {

// Makes the listen animation of a game state. Any thread.
class IListenAnimationFactory {
public:
    virtual ~IListenAnimationFactory() = default;
    virtual std::shared_ptr<IListenAnimation> NewListenAnimation() = 0;
};

} // namespace Veltrix::Parlora::Animations
