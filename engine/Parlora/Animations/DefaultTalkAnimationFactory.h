#pragma once

#include "engine/Parlora/Animations/ISpeechAnimation.h"
#include "engine/Parlora/Animations/ITalkAnimationFactory.h"

namespace Veltrix::Parlora::Animations {

// Makes default talk animations over one speech animation.
class DefaultTalkAnimationFactory : public ITalkAnimationFactory {
public:
    // ArgumentNullException for a missing speech animation.
    explicit DefaultTalkAnimationFactory(std::shared_ptr<ISpeechAnimation> speechAnimation);
    std::shared_ptr<ITalkAnimation> NewTalkAnimation() override;

private:
    std::shared_ptr<ISpeechAnimation> speechAnimation;
};

} // namespace Veltrix::Parlora::Animations
