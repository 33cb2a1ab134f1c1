#pragma once

#include "engine/Parlora/Animations/ISpeechAnimation.h"
#include "engine/Parlora/Animations/ITalkAnimationFactory.h"

#include <memory>

namespace Veltrix::Mimblet::Animations::Talk {

// Makes the character's talk animations over one speech animation. Any thread.
class MimTalkAnimationFactory : public Parlora::Animations::ITalkAnimationFactory {
public:
    // ArgumentNullException "speechAnimation must not be null" for none.
    explicit MimTalkAnimationFactory(std::shared_ptr<Parlora::Animations::ISpeechAnimation> speechAnimation);

    std::shared_ptr<Parlora::Animations::ITalkAnimation> NewTalkAnimation() override;

private:
    std::shared_ptr<Parlora::Animations::ISpeechAnimation> speechAnimation;
};

} // namespace Veltrix::Mimblet::Animations::Talk
