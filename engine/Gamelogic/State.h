#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace Veltrix::Core::Animations {
class AnimationBase;
}

namespace Veltrix::Parlora::Animations {
class IListenAnimationFactory;
class ISpeechAnimation;
class ITalkAnimationFactory;
} // namespace Veltrix::Parlora::Animations

namespace Veltrix::Core::Gamelogic {

// A game state: answers each action with the state that should be current next, requesting
// animations on the way. OnAction runs under the state manager's lock, on the thread that
// fired the action.
class State : public std::enable_shared_from_this<State> {
public:
    virtual ~State() = default;

    // The microphone listener feeds speech detection while this is true.
    virtual bool ShouldListen() const { return false; }
    // Create the listen and talk animations; empty when the state has none.
    virtual std::shared_ptr<Parlora::Animations::IListenAnimationFactory> ListenAnimationFactory() const { return nullptr; }
    virtual std::shared_ptr<Parlora::Animations::ITalkAnimationFactory> TalkAnimationFactory() const { return nullptr; }
    // The speech animation in use, if any.
    virtual std::shared_ptr<Parlora::Animations::ISpeechAnimation> SpeechAnimation() const { return nullptr; }

    // `action` caused the transition; absent when none did.
    virtual void OnEnter(std::optional<int32_t> action, const std::shared_ptr<State>& previous);
    virtual void OnExit(std::optional<int32_t> action, const std::shared_ptr<State>& next);
    // The state to be current after `action`: this one to stay, null when the action is invalid.
    virtual std::shared_ptr<State> OnAction(int32_t action) = 0;
    // The animation to play when nothing else is playing; null when there is none to play.
    virtual std::shared_ptr<Animations::AnimationBase> NewIdleAnimation() = 0;

    bool Entered() const { return entered; }

protected:
    bool entered = false;
};

} // namespace Veltrix::Core::Gamelogic
