#pragma once

// The pieces a listener needs around it, small enough to drive by hand: a microphone that
// delivers what the test hands it, an engine that records the animations it is asked to
// play, and a game state that listens with the default voice animations.

#include "engine/Animations/VideoAnimationDescription.h"
#include "engine/Gamelogic/State.h"
#include "engine/PCL/Sound/Microphone.h"
#include "engine/Parlora/Animations/DefaultListenAnimationFactory.h"
#include "engine/Parlora/Animations/DefaultSpeechAnimation.h"
#include "engine/Parlora/Animations/DefaultTalkAnimationFactory.h"
#include "engine/Sound/Listener.h"
#include "tests/engine/StubEngine.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>

namespace VoiceTests {

inline std::vector<int16_t> Silence(double seconds, int rate = 48000)
{
    // The length is `seconds × rate`, truncated: Silence(0.5) gives 24000 zeros.
    return std::vector<int16_t>(static_cast<size_t>(seconds * rate), 0);
}

// A voiced sound: a 150 Hz fundamental with two harmonics, loud enough to be speech.
inline std::vector<int16_t> Voice(double seconds, int rate = 48000)
{
    // Peaks stay below 8000 × 1.75 = 14000, inside the int16 range.
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double v = std::sin(2 * std::numbers::pi * 150 * t) + 0.5 * std::sin(2 * std::numbers::pi * 300 * t)
                         + 0.25 * std::sin(2 * std::numbers::pi * 450 * t);
        samples[i] = static_cast<int16_t>(8000 * v);
    }
    return samples;
}

class FakeMicrophone : public PlatformPCL::Sound::Microphone {
public:
    using MicrophoneState = PlatformPCL::Sound::MicrophoneState;

    PlatformPCL::Sound::WaveSoundFormat GetWaveSoundFormat() const override
    {
        // 16-bit mono PCM at whatever Rate holds when asked.
        return {PlatformPCL::Sound::WaveSoundFormatEncoding::Pcm, Rate, 16, 1};
    }
    QCoro::Task<bool> TryInitialize() override
    {
        // Succeeds at once, going straight to Ready with no polling.
        SetState(MicrophoneState::Ready);
        co_return true;
    }
    bool IsAvailable() const override { return true; }
    void Start() override { SetState(MicrophoneState::Started); }
    void Stop() override
    {
        // Only a Started microphone moves to Ready; from any other state nothing changes.
        if (State() == MicrophoneState::Started)
            SetState(MicrophoneState::Ready);
    }
    void Restart() override
    {
        // Only a microphone in Error returns to Started.
        if (State() == MicrophoneState::Error)
            SetState(MicrophoneState::Started);
    }

    // Delivers `samples` as packets of 480 samples (10 ms at 48000 Hz).
    void Deliver(const std::vector<int16_t>& samples)
    {
        // The last packet holds what is left: 1000 samples go out as packets of 480, 480 and 40.
        for (size_t at = 0; at < samples.size(); at += 480) {
            const size_t count = std::min<size_t>(480, samples.size() - at);
            PlatformPCL::Sound::BufferReadyArgs args;
            args.Buffer.resize(count * 2);
            for (size_t i = 0; i < count; ++i) {
                // Each sample is written low byte first; the cast to uint16_t keeps the
                // two's-complement bits, so -1 becomes 0xFF, 0xFF.
                const auto v = static_cast<uint16_t>(samples[at + i]);
                args.Buffer[2 * i] = static_cast<uint8_t>(v & 0xFF);
                args.Buffer[2 * i + 1] = static_cast<uint8_t>(v >> 8);
            }
            args.BytesRecorded = static_cast<int32_t>(args.Buffer.size());
            // BytesRecorded is twice the sample count, and each packet goes out through
            // OnBufferReady before the next one is built.
            OnBufferReady(args);
        }
    }

    int32_t Rate = 48000;
};

// Records requests; plays nothing.
class VoiceEngine : public TestSupport::StubEngine {
public:
    VoiceEngine()
    {
        // Registers, by name, start frame and frame count, the two descriptions whose names
        // CountingSpeechAnimation passes: "listen" with one frame from 0 and "talk02_DC" with 16
        // frames from 1.
        Add("listen", 0, 1);
        Add("talk02_DC", 1, 16);
    }
    void Add(const std::string& name, int32_t start, int32_t count)
    {
        descriptions[name] = std::make_shared<Veltrix::Core::Animations::VideoAnimationDescription>(name, start, count);
    }

    std::shared_ptr<Veltrix::Core::Sound::Listener> DefaultListener() const override { return listener; }
    bool ShouldKillListener() const override { return killListener; }
    bool PlayAnimation(const AnimationPtr& animation, bool) override
    {
        // The mutex guards both lists; PlayAnimation and EndAnimation always report success.
        std::lock_guard lock(mutex);
        requests.push_back(animation);
        return true;
    }
    bool EndAnimation(const AnimationPtr& animation) override
    {
        std::lock_guard lock(mutex);
        ended.push_back(animation);
        return true;
    }
    // Always the midpoint, rounded down by integer division: Rand(1, 4) gives 2.
    int32_t Rand(int32_t min, int32_t max) override { return (min + max) / 2; }

    template <typename T>
    std::vector<std::shared_ptr<T>> Requested() const
    {
        std::lock_guard lock(mutex);
        // Keeps only the requests whose dynamic type is T, in request order.
        std::vector<std::shared_ptr<T>> found;
        for (const auto& a : requests)
            if (auto t = std::dynamic_pointer_cast<T>(a))
                found.push_back(t);
        return found;
    }
    std::vector<AnimationPtr> Ended() const
    {
        std::lock_guard lock(mutex);
        // Returns a copy taken under the lock.
        return ended;
    }

    std::shared_ptr<Veltrix::Core::Sound::Listener> listener;
    std::atomic<bool> killListener = false;

private:
    mutable std::mutex mutex;
    std::vector<AnimationPtr> requests;
    std::vector<AnimationPtr> ended;
};

// Counts the speech events it hears.
class CountingSpeechAnimation : public Veltrix::Parlora::Animations::DefaultSpeechAnimation {
public:
    CountingSpeechAnimation() : DefaultSpeechAnimation("talk02_DC", "listen") {}
    void ListeningStarted() override { ++listeningStarted; }
    void ListeningFinished() override { ++listeningFinished; }
    void SpeechStarted() override { ++speechStarted; }
    void SpeechFinished() override { ++speechFinished; }

    std::atomic<int> listeningStarted = 0;
    std::atomic<int> listeningFinished = 0;
    std::atomic<int> speechStarted = 0;
    std::atomic<int> speechFinished = 0;
};

// Listens (or not) with the default listen and talk animations; idles with nothing.
class ListeningState : public Veltrix::Core::Gamelogic::State {
public:
    explicit ListeningState(bool listens = true) : listens(listens) {}

    bool ShouldListen() const override { return listens; }
    std::shared_ptr<Veltrix::Parlora::Animations::IListenAnimationFactory> ListenAnimationFactory() const override
    {
        // Each call builds a new factory, but all of them share the one `speech`, so its counters
        // add up over every animation this state hands out.
        return std::make_shared<Veltrix::Parlora::Animations::DefaultListenAnimationFactory>(speech);
    }
    std::shared_ptr<Veltrix::Parlora::Animations::ITalkAnimationFactory> TalkAnimationFactory() const override
    {
        return std::make_shared<Veltrix::Parlora::Animations::DefaultTalkAnimationFactory>(speech);
    }
    std::shared_ptr<Veltrix::Parlora::Animations::ISpeechAnimation> SpeechAnimation() const override { return speech; }
    // Stays in this state on every action.
    std::shared_ptr<State> OnAction(int32_t) override { return shared_from_this(); }
    // No idle animation; callers get nullptr.
    std::shared_ptr<Veltrix::Core::Animations::AnimationBase> NewIdleAnimation() override { return nullptr; }

    std::shared_ptr<CountingSpeechAnimation> speech = std::make_shared<CountingSpeechAnimation>();
    bool listens;
};

} // namespace VoiceTests
