#pragma once

#include "engine/Animations/AnimationBase.h"
#include "engine/Parlora/Animations/IListenAnimation.h"
#include "engine/Parlora/Animations/ISpeechAnimation.h"

#include <memory>
#include <mutex>

namespace Veltrix::Parlora::Animations {

// Holds the listening pose while the user speaks and counts the time listened, which the
// clip recorder takes off the clip's length when it ends.
class DefaultListenAnimation : public Core::Animations::AnimationBase, public IListenAnimation {
public:
    // ArgumentNullException for a missing speech animation.
    explicit DefaultListenAnimation(std::shared_ptr<ISpeechAnimation> speechAnimation);

    void OnEntry() override;
    void OnCycle(int32_t frame) override;
    void OnExit() override;

    std::shared_ptr<Core::Sound::Listener> AnimationListener() const override;
    void SetAnimationListener(const std::shared_ptr<Core::Sound::Listener>& value) override;
    void StopListening() override { Quit(); }
    bool PlayAnimation() override { return AnimationBase::PlayAnimation(); }
    void Quit() override { AnimationBase::Quit(); }

    bool Listening() const { return listening; }
    // Milliseconds listened so far.
    int32_t ListenTime() const { return listenTime; }

private:
    std::shared_ptr<ISpeechAnimation> speechAnimation;
    int32_t cycleBegin = -1;
    int32_t cycleEnd = -1;
    bool listening = false;
    mutable std::mutex listenerLock;
    std::weak_ptr<Core::Sound::Listener> listener;
    int32_t listenTime = 0;
};

} // namespace Veltrix::Parlora::Animations
