#pragma once

#include "engine/Animations/AnimationBase.h"

#include <memory>
#include <string>

namespace Veltrix::Core::Gamelogic {
class State;
class StateManager;
}

namespace Veltrix::Core::Animations {

// Holds one frame of the character for `waitFrames` frames, then, when its state is still
// the current one, fires the idle action so that the state picks the next idle activity.
class IdleAnimation : public AnimationBase {
public:
    IdleAnimation(Gamelogic::StateManager& stateManager, std::shared_ptr<Gamelogic::State> state,
                  const std::string& animationName, int32_t animationFrame, int32_t waitFrames = 15);

    int32_t WaitFrames() const { return waitFrames; }

    void OnFinished() override;
    void OnCycle(int32_t frame) override;

private:
    std::string animationName;
    Gamelogic::StateManager* stateManager = nullptr;
    // Weak: the state owns its idle animation's lifetime, not the other way round.
    std::weak_ptr<Gamelogic::State> state;
    int32_t waitFrames = 15;
    int32_t waitFrameN = 0;
};

} // namespace Veltrix::Core::Animations
