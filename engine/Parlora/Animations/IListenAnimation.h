#pragma once

#include <memory>

namespace Veltrix::Core::Sound {
class Listener;
}

namespace Veltrix::Parlora::Animations {

// The pose held while the user speaks.
class IListenAnimation {
public:
    virtual ~IListenAnimation() = default;

    // The listener that started it; null when none did or it is gone.
    virtual std::shared_ptr<Core::Sound::Listener> AnimationListener() const = 0;
    virtual void SetAnimationListener(const std::shared_ptr<Core::Sound::Listener>& listener) = 0;
    virtual void StopListening() = 0;
    // Requests it from the engine; false when refused.
    virtual bool PlayAnimation() = 0;
    virtual void Quit() = 0;
};

} // namespace Veltrix::Parlora::Animations
