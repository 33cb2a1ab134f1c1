#pragma once

#include "engine/Animations/IdleAnimation.h"
#include "engine/Gamelogic/State.h"
#include "engine/Gamelogic/StateManager.h"

namespace TestSupport {

// A game state that keeps the character idling on the first mouth frame, as the game's
// states do between actions.
class IdlingState : public Veltrix::Core::Gamelogic::State {
public:
    std::shared_ptr<State> OnAction(int32_t) override { return shared_from_this(); }
    std::shared_ptr<Veltrix::Core::Animations::AnimationBase> NewIdleAnimation() override
    {
        return std::make_shared<Veltrix::Core::Animations::IdleAnimation>(
            Veltrix::Core::Gamelogic::StateManager::Instance(), shared_from_this(), "talk02_DC", 0);
    }
};

} // namespace TestSupport
