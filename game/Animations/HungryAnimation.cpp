/*
 * An idle reaction whose sound starts on frame 0. When it finishes, it reports to the main page's
 * hungry handler instead of the idle one.
 */
#include "game/Animations/HungryAnimation.h"

#include "game/Animations/Images.h"
#include "game/Animations/Sounds.h"
#include "game/IMainPage.h"
#include "game/Main.h"

namespace Veltrix::Mimblet::Animations {

HungryAnimation::HungryAnimation() : IdleReactionAnimation(Images::HUNGRY, Sounds::HUNGRY, 0) {}

void HungryAnimation::NotifyFinished()
{
    if (const auto main = Main::Instance(); main && main->Page())
        main->Page()->OnHungryAnimationFinished();
}

} // namespace Veltrix::Mimblet::Animations
