#include "engine/Parlora/Animations/DefaultTalkAnimationFactory.h"

#include "engine/Parlora/Animations/DefaultTalkAnimation.h"
#include "runtime/Exceptions.h"

namespace Veltrix::Parlora::Animations {

DefaultTalkAnimationFactory::DefaultTalkAnimationFactory(std::shared_ptr<ISpeechAnimation> speech)
    : speechAnimation(std::move(speech))
{
    if (!speechAnimation)
        throw Runtime::ArgumentNullException("speechAnimation", "speechAnimation must not be null");
}

std::shared_ptr<ITalkAnimation> DefaultTalkAnimationFactory::NewTalkAnimation()
{
    return DefaultTalkAnimation::Create<DefaultTalkAnimation>(speechAnimation);
}

} // namespace Veltrix::Parlora::Animations
