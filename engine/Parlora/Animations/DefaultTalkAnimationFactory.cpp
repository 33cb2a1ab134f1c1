/*
 * Keeps one checked speech animation and builds each DefaultTalkAnimation through Create, so Setup
 * runs. Each one takes and clears the listener's current speech.
 */
#include "engine/Parlora/Animations/DefaultTalkAnimationFactory.h"

#include "engine/Parlora/Animations/DefaultTalkAnimation.h"

namespace Veltrix::Parlora::Animations {

DefaultTalkAnimationFactory::DefaultTalkAnimationFactory(std::shared_ptr<ISpeechAnimation> speech)
    : speechAnimation(RequiredSpeechAnimation(std::move(speech)))
{
}

std::shared_ptr<ITalkAnimation> DefaultTalkAnimationFactory::NewTalkAnimation()
{
    return DefaultTalkAnimation::Create<DefaultTalkAnimation>(speechAnimation);
}

} // namespace Veltrix::Parlora::Animations
