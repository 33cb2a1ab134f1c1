#pragma once

#include "runtime/Exceptions.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Veltrix::Parlora::Animations {

// Names the frames of listening and talking and hears how the speech goes. The engine's
// listener calls it from the capture thread, the listen and talk animations from the UI thread.
class ISpeechAnimation {
public:
    virtual ~ISpeechAnimation() = default;

    virtual int32_t CycleBegin() const = 0;
    virtual int32_t CycleEnd() const = 0;
    virtual int32_t FirstImageIdx() const = 0;
    virtual int32_t LastImageIdx() const = 0;
    // Index names of the listening frames and of the mouth frames.
    virtual std::string ListenAnimationImage() const = 0;
    virtual std::string SpeechAnimationImage() const = 0;

    virtual void ListeningStarted() = 0;
    virtual void ListeningFinished() = 0;
    virtual void SpeechStarted() = 0;
    virtual void SpeechFinished() = 0;
    virtual void ResetBoredom() = 0;
    virtual bool ProcessSpeech() = 0;
};

// `speechAnimation` itself; ArgumentNullException when it is missing.
inline std::shared_ptr<ISpeechAnimation> RequiredSpeechAnimation(std::shared_ptr<ISpeechAnimation> speechAnimation)
{
    if (!speechAnimation)
        throw Runtime::ArgumentNullException("speechAnimation", "speechAnimation must not be null");
    return speechAnimation;
}

} // namespace Veltrix::Parlora::Animations
