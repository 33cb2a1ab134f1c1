#pragma once

#include "engine/Animations/AnimationBase.h"
#include "engine/Parlora/Animations/ISpeechAnimation.h"
#include "engine/Parlora/Animations/ITalkAnimation.h"

#include <memory>
#include <optional>
#include <vector>

namespace Veltrix::Parlora::Animations {

// The character's reply: the recorded speech in its voice on the first frame, one mouth
// frame per 100 ms chosen from the loudness, then three frames of the closed mouth.
// Its KillListener keeps the listener deaf while it plays.
//
// Setup lays out the frames once the object is whole (so that a derived class's mouth
// choice applies): create talk animations with Create.
class DefaultTalkAnimation : public Core::Animations::AnimationBase, public ITalkAnimation {
public:
    // Without speech samples, takes the processed speech from the engine's listener and
    // clears the listener's recording. ArgumentNullException for a missing speech animation.
    explicit DefaultTalkAnimation(std::shared_ptr<ISpeechAnimation> speechAnimation,
                                  std::optional<std::vector<int16_t>> speech = std::nullopt);

    // Makes a talk animation of type T and lays out its frames.
    template <typename T, typename... Args>
    static std::shared_ptr<T> Create(Args&&... args)
    {
        auto animation = std::make_shared<T>(std::forward<Args>(args)...);
        animation->Setup();
        return animation;
    }

    void OnEntry() override;
    void OnCycle(int32_t frame) override;
    void OnFinished() override;
    void OnExit() override;

    // The mouth frame of each 100 ms of `samples`.
    virtual std::vector<int32_t> AnimationFramesForSound(const std::vector<int16_t>& samples);
    // Adds the mouth frames, the closing frames and the sound; nothing without speech.
    virtual void Setup();

    int32_t LastCycle() const override { return lastCycle; }
    bool PlayAnimation() override { return AnimationBase::PlayAnimation(); }
    void Quit() override { AnimationBase::Quit(); }

    const std::optional<std::vector<int16_t>>& Speech() const { return audioBuffer; }
    bool HaveFinishedNormally() const { return haveFinishedNormally; }

    // The mouth frame for a chunk's loudness: random 1-4 below 4000, then by 1024 up to
    // 9, then by 4400 from 10 up to 15.
    static int32_t NormalisedMouthIndex(int32_t amplitude);

protected:
    std::shared_ptr<ISpeechAnimation> speechAnimation;
    std::optional<std::vector<int16_t>> audioBuffer;
    int32_t lastCycle = 0;
    bool haveFinishedNormally = false;
};

} // namespace Veltrix::Parlora::Animations
