/*
 * Adds the game's rules to the engine animation: a fixed priority of 90, a play gate through
 * StartState, and bookkeeping on entry, exit and refusal. Entry registers this animation as the
 * start state's current one and tells the main page. Exit and refusal both mark it finished.
 */
#include "game/Animations/BaseAnimation.h"

#include "game/GameLogic/StartState.h"
#include "game/IMainPage.h"
#include "game/Main.h"

namespace Veltrix::Mimblet::Animations {

BaseAnimation::BaseAnimation(std::string entry) : AnimationBase(entry), entry(std::move(entry))
{
    // 90, against the idle animations' 10.
    Priority = GamePriority;
}

void BaseAnimation::OnEntry()
{
    AnimationBase::OnEntry();
    // Needs the animation to be owned by a shared_ptr, or shared_from_this throws.
    GameLogic::StartState::SetCurrentAnimation(std::static_pointer_cast<BaseAnimation>(shared_from_this()));
    if (const auto main = Main::Instance(); main && main->Page())
        main->Page()->OnAnimationStarted();
}

void BaseAnimation::OnExit()
{
    // Read before the base exit runs; the current animation is reset only if this one had started
    // or has ended.
    const bool wasStarted = Started();
    AnimationBase::OnExit();
    hasFinished = true;
    if (wasStarted || Ended())
        GameLogic::StartState::ResetCurrentAnimation(this);
}

void BaseAnimation::OnRefuse()
{
    AnimationBase::OnRefuse();
    hasFinished = true;
}

bool BaseAnimation::PlayAnimation()
{
    if (!GameLogic::StartState::CanPlay(*this))
        return false;
    return AnimationBase::PlayAnimation();
}

void BaseAnimation::LoadFrames(const std::vector<std::pair<std::string, int32_t>>& sounds, int32_t startFrame)
{
    AddImagesFromAnimation(entry, -1, -1, false, true);
    for (const auto& [file, frame] : sounds)
        SetSound(file, frame);
    // Only a positive start frame moves the animation; 0 leaves it where it is.
    if (startFrame > 0)
        SetCurrentFrame(startFrame);
}

} // namespace Veltrix::Mimblet::Animations
