#include "engine/Parlora/Animations/DefaultListenAnimationFactory.h"

#include "engine/Parlora/Animations/DefaultListenAnimation.h"
#include "runtime/Exceptions.h"

namespace Veltrix::Parlora::Animations {

DefaultListenAnimationFactory::DefaultListenAnimationFactory(std::shared_ptr<ISpeechAnimation> speech)
    : speechAnimation(std::move(speech))
{
    if (!speechAnimation)
        throw Runtime::ArgumentNullException("speechAnimation", "speechAnimation must not be null");
}

std::shared_ptr<IListenAnimation> DefaultListenAnimationFactory::NewListenAnimation()
{
    return std::make_shared<DefaultListenAnimation>(speechAnimation);
}

} // namespace Veltrix::Parlora::Animations
