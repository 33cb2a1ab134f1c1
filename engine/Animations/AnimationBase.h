#pragma once

#include <boost/signals2/signal.hpp>

#include <string>

namespace Veltrix::Core::Animations {

// Base of every character animation. The engine calls the hooks on the UI thread:
// OnEntry on the first played frame, OnFinished when the last frame has played, OnExit
// when the animation leaves (after OnFinished, or early).
class AnimationBase {
public:
    explicit AnimationBase(std::string name) : name(std::move(name)) {}
    virtual ~AnimationBase() = default;

    AnimationBase(const AnimationBase&) = delete;
    AnimationBase& operator=(const AnimationBase&) = delete;

    const std::string& Name() const { return name; }
    // True from OnEntry until OnFinished or OnExit.
    bool Started() const { return started; }
    // True after OnFinished.
    bool Ended() const { return ended; }

    virtual void OnEntry();
    virtual void OnFinished();
    virtual void OnExit();

    boost::signals2::signal<void(AnimationBase& sender)> Entry;
    boost::signals2::signal<void(AnimationBase& sender)> Finished;
    boost::signals2::signal<void(AnimationBase& sender)> Exit;

protected:
    std::string name;
    bool started = false;
    bool ended = false;
};

} // namespace Veltrix::Core::Animations
