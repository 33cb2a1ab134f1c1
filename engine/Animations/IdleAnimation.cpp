/*
 * Loops a single frame by jumping back to it each cycle until the wait count is reached, then lets
 * it finish.
 */
#include "engine/Animations/IdleAnimation.h"

#include "engine/Gamelogic/Actions.h"
#include "engine/Gamelogic/StateManager.h"

namespace Veltrix::Core::Animations {

IdleAnimation::IdleAnimation(Gamelogic::StateManager& stateManager, std::shared_ptr<Gamelogic::State> state,
                             const std::string& animationName, int32_t animationFrame, int32_t waitFrames)
    : AnimationBase(animationName), animationName(animationName),
      stateManager(&stateManager), state(std::move(state)), waitFrames(waitFrames)
{
    killListener = false;
    Priority = AnimationPriority::IDLE;
    AddImagesFromAnimation(animationName, animationFrame, animationFrame, false, true);
}

void IdleAnimation::OnCycle(int32_t frame)
{
    AnimationBase::OnCycle(frame);
    ++waitFrameN;
    // With waitFrames 15, cycles 1 to 14 jump back, and the 15th lets the frame run past its end.
    if (waitFrameN < waitFrames)
        JumpToFrame(0, false);
}

void IdleAnimation::OnFinished()
{
    AnimationBase::OnFinished();
    const auto owner = state.lock();
    // A state that is gone or no longer current gets no idle action.
    if (owner && stateManager->CurrentState() == owner)
        stateManager->FireAction(Gamelogic::Actions::IDLE);
}

} // namespace Veltrix::Core::Animations
