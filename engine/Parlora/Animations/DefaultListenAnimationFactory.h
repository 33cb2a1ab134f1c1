#pragma once

#include "engine/Parlora/Animations/IListenAnimationFactory.h"
#include "engine/Parlora/Animations/ISpeechAnimation.h"

namespace Veltrix::Parlora::Animations {

// Makes default listen animations over one speech animation.
class DefaultListenAnimationFactory : public IListenAnimationFactory {
public:
    // ArgumentNullException for a missing speech animation.
    explicit DefaultListenAnimationFactory(std::shared_ptr<ISpeechAnimation> speechAnimation);
    std::shared_ptr<IListenAnimation> NewListenAnimation() override;

private:
    std::shared_ptr<ISpeechAnimation> speechAnimation;
};

} // namespace Veltrix::Parlora::Animations
