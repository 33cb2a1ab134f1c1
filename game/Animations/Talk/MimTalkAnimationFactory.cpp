/*
 * Makes MimTalkAnimation instances through DefaultTalkAnimation::Create, each built over the one
 * speech animation given at construction.
 */
#include "game/Animations/Talk/MimTalkAnimationFactory.h"

#include "game/Animations/Talk/MimTalkAnimation.h"
#include "runtime/Exceptions.h"

namespace Veltrix::Mimblet::Animations::Talk {

MimTalkAnimationFactory::MimTalkAnimationFactory(std::shared_ptr<Parlora::Animations::ISpeechAnimation> speechAnimation)
    : speechAnimation(std::move(speechAnimation))
{
    // The check reads the member, because the parameter has already been moved from.
    if (!this->speechAnimation)
        throw Runtime::ArgumentNullException("speechAnimation", "speechAnimation must not be null");
}

std::shared_ptr<Parlora::Animations::ITalkAnimation> MimTalkAnimationFactory::NewTalkAnimation()
{
    return Parlora::Animations::DefaultTalkAnimation::Create<MimTalkAnimation>(speechAnimation);
}

} // namespace Veltrix::Mimblet::Animations::Talk
