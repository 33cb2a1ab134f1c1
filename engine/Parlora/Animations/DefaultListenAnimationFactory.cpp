/*
 * Keeps one checked speech animation and builds a new DefaultListenAnimation over it on each
 * request, so every listening turn gets its own animation, all sharing that speech animation.
 */
#include "engine/Parlora/Animations/DefaultListenAnimationFactory.h"

#include "engine/Parlora/Animations/DefaultListenAnimation.h"

namespace Veltrix::Parlora::Animations {

DefaultListenAnimationFactory::DefaultListenAnimationFactory(std::shared_ptr<ISpeechAnimation> speech)
    : speechAnimation(RequiredSpeechAnimation(std::move(speech)))
{
}

std::shared_ptr<IListenAnimation> DefaultListenAnimationFactory::NewListenAnimation()
{
    return std::make_shared<DefaultListenAnimation>(speechAnimation);
}

} // namespace Veltrix::Parlora::Animations
