#pragma once

#include "engine/Parlora/Animations/ISpeechAnimation.h"

#include <boost/signals2/signal.hpp>

namespace Veltrix::Parlora::Animations {

// The speech animation of the framework: it names the frames ("talk" for the mouth,
// "listen" for the listening pose, frame 0 of each) and ignores the speech events; game
// speech animations derive from it and give the events meaning.
class DefaultSpeechAnimation : public ISpeechAnimation {
public:
    static constexpr const char* DOT_JPG = ".jpg";
    static constexpr const char* NUMBER_FORMAT = "_%04d";

    DefaultSpeechAnimation() = default;
    DefaultSpeechAnimation(std::string talk, std::string listen) : talk(std::move(talk)), listen(std::move(listen)) {}

    int32_t CycleBegin() const override { return cycleBegin; }
    int32_t CycleEnd() const override { return cycleEnd; }
    int32_t FirstImageIdx() const override { return firstImageIndex; }
    int32_t LastImageIdx() const override { return lastImageIndex; }
    std::string ListenAnimationImage() const override { return listen; }
    std::string SpeechAnimationImage() const override { return talk; }

    void ListeningStarted() override {}
    void ListeningFinished() override {}
    void SpeechStarted() override {}
    void SpeechFinished() override {}
    void ResetBoredom() override {}
    bool ProcessSpeech() override { return false; }

    bool IsActive = false;
    boost::signals2::signal<void()> SpeechFinish;

protected:
    std::string talk = "talk";
    std::string listen = "listen";
    int32_t cycleBegin = 0;
    int32_t cycleEnd = 0;
    int32_t firstImageIndex = 0;
    int32_t lastImageIndex = 0;
};

} // namespace Veltrix::Parlora::Animations
