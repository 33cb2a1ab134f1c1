#pragma once

#include "engine/Animations/AnimationBase.h"

#include <cstdint>
#include <string>

namespace Veltrix::Mimblet::Animations {

// Base of the idle animations (blink, yawn, hungry): every frame of one index entry, one
// sound, low priority; the cardboard sign hears when one finishes. Hooks on the UI thread.
class IdleReactionAnimation : public Core::Animations::AnimationBase {
public:
    static constexpr int32_t IdlePriority = 10;

    // `sound` empty: none.
    IdleReactionAnimation(std::string entry, std::string sound, int32_t soundFrame);

    void OnEntry() override;
    void OnFinished() override;

protected:
    // Tells the cardboard sign this animation finished.
    virtual void NotifyFinished();

private:
    std::string entry;
    std::string sound;
    int32_t soundFrame;
};

} // namespace Veltrix::Mimblet::Animations
