/*
 * Idle animations load every frame of their entry on entry, bind an optional sound, and report to
 * the main page when they finish. Subclasses override NotifyFinished to report differently.
 */
#include "game/Animations/IdleReactionAnimation.h"

#include "game/IMainPage.h"
#include "game/Main.h"

namespace Veltrix::Mimblet::Animations {

IdleReactionAnimation::IdleReactionAnimation(std::string entry, std::string sound, int32_t soundFrame)
    : AnimationBase(entry), entry(std::move(entry)), sound(std::move(sound)), soundFrame(soundFrame)
{
    Priority = IdlePriority;
}

void IdleReactionAnimation::OnEntry()
{
    AnimationBase::OnEntry();
    // Frames load on entry, not in the constructor.
    AddImagesFromAnimation(entry, -1, -1, false, true);
    if (!sound.empty())
        SetSound(sound, soundFrame);
}

void IdleReactionAnimation::OnFinished()
{
    AnimationBase::OnFinished();
    // Called after the base finish, so the page hears of it only once the engine is done.
    NotifyFinished();
}

void IdleReactionAnimation::NotifyFinished()
{
    if (const auto main = Main::Instance(); main && main->Page())
        main->Page()->OnIdleAnimationFinished();
}

} // namespace Veltrix::Mimblet::Animations
