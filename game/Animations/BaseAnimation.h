#pragma once

#include "engine/Animations/AnimationBase.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Veltrix::Mimblet::Animations {

// Base of the touch and food animations (the game animations): they start only when the
// current game animation lets them (StartState::CanPlay) and tell the start state and
// the cardboard sign when they enter and leave. Hooks run on the UI thread.
class BaseAnimation : public Core::Animations::AnimationBase {
public:
    static constexpr int32_t GamePriority = 90;

    explicit BaseAnimation(std::string entry);

    // May `next` replace this animation while it plays.
    virtual bool CanPreempt(const BaseAnimation& /*next*/) const { return true; }
    // Another touch of the same kind while this one plays.
    virtual void Repeat() {}

    bool HasFinished() const { return hasFinished; }
    int32_t PlaysRequested = 0;

    void OnEntry() override;
    void OnExit() override;
    void OnRefuse() override;
    // Requests the animation only when StartState::CanPlay allows it.
    bool PlayAnimation() override;

    // The index entry the frames come from.
    const std::string& Entry() const { return entry; }

protected:
    // Every frame of the entry (without the index's own sounds), `sounds` bound as (file,
    // frame), and the first shown frame. UI thread, from OnEntry.
    void LoadFrames(const std::vector<std::pair<std::string, int32_t>>& sounds, int32_t startFrame);

private:
    std::string entry;
    bool hasFinished = false;
};

} // namespace Veltrix::Mimblet::Animations
