// The listener between a microphone the test feeds and an engine that records requests.

#include "engine/Engine.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/Parlora/Animations/DefaultListenAnimation.h"
#include "engine/Parlora/Animations/DefaultTalkAnimation.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "tests/platform/TempSettings.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/voice/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using Veltrix::Core::Engine;
using Veltrix::Core::Gamelogic::StateManager;
using Veltrix::Core::Sound::Listener;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::Parlora::Animations::DefaultListenAnimation;
using Veltrix::Parlora::Animations::DefaultTalkAnimation;
using PlatformPCL::Sound::Microphone;
using PlatformPCL::Sound::MicrophoneState;
using namespace VoiceTests;
using namespace std::chrono_literals;

namespace {

constexpr int Rate = 48000;

std::vector<int16_t> Silence(double seconds) { return std::vector<int16_t>(static_cast<size_t>(seconds * Rate), 0); }

// A voiced sound: a 150 Hz fundamental with two harmonics, loud enough to be speech.
std::vector<int16_t> Voice(double seconds)
{
    std::vector<int16_t> samples(static_cast<size_t>(seconds * Rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double v = std::sin(2 * std::numbers::pi * 150 * t) + 0.5 * std::sin(2 * std::numbers::pi * 300 * t)
                         + 0.25 * std::sin(2 * std::numbers::pi * 450 * t);
        samples[i] = static_cast<int16_t>(8000 * v);
    }
    return samples;
}

class ListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ParloraApplicationSettings::ResetProperties();
        Engine::SetInstance(engine);
        Microphone::SetInstance(microphone);
        engine->listener = listener;
        StateManager::Instance().SetCurrentState(state);
        RuntimeTests::Await(listener->InitializeAsync());
        listener->StartListener();
    }
    void TearDown() override
    {
        StateManager::Instance().Reset();
        engine->listener.reset();
        Microphone::SetInstance(nullptr);
        Engine::SetInstance(nullptr);
        ParloraApplicationSettings::ResetProperties();
    }

    void Say(double leading, double speech, double trailing)
    {
        microphone->Deliver(Silence(leading));
        microphone->Deliver(Voice(speech));
        microphone->Deliver(Silence(trailing));
    }

    Tests::TempSettings settings;
    std::shared_ptr<VoiceEngine> engine = std::make_shared<VoiceEngine>();
    std::shared_ptr<FakeMicrophone> microphone = std::make_shared<FakeMicrophone>();
    std::shared_ptr<ListeningState> state = std::make_shared<ListeningState>();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

} // namespace

TEST_F(ListenerTest, SpeechPlaysOneListenAnimationThenOneTalkAnimationWithTheShiftedVoice)
{
    // Given a listening state and a running microphone
    ASSERT_EQ(microphone->State(), MicrophoneState::Started);

    // When 1.5 s of speech comes between silences
    microphone->Deliver(Silence(0.6));
    microphone->Deliver(Voice(1.5));
    // Then the character listens while it hears
    const auto listens = engine->Requested<DefaultListenAnimation>();
    ASSERT_EQ(listens.size(), 1u);
    EXPECT_EQ(listens[0]->AnimationListener(), listener);
    EXPECT_TRUE(engine->Requested<DefaultTalkAnimation>().empty());

    // And once the silence has lasted, it answers once
    microphone->Deliver(Silence(1.2));
    EXPECT_EQ(engine->Requested<DefaultListenAnimation>().size(), 1u);
    const auto talks = engine->Requested<DefaultTalkAnimation>();
    ASSERT_EQ(talks.size(), 1u);
    EXPECT_EQ(state->speech->speechStarted, 1);

    // With the speech at +15 % rate (the kept input lies between the speech and the speech
    // plus two blocks), a mouth frame per 100 ms and three closing frames, the sound on the first
    const auto& voice = talks[0]->Speech();
    ASSERT_TRUE(voice);
    const double kept = static_cast<double>(voice->size()) * 1.15;
    EXPECT_GT(kept, 1.5 * Rate * 0.97);
    EXPECT_LT(kept, 1.5 * Rate + 2 * 12480 + 0.03 * Rate);
    const auto mouthFrames = static_cast<int32_t>(10 * voice->size() / Rate);
    EXPECT_EQ(talks[0]->FrameCount(), mouthFrames + 3);
    ASSERT_EQ(talks[0]->AnimationElements()[0].Sounds().size(), 1u);
    for (int32_t i = 1; i < talks[0]->FrameCount(); ++i)
        EXPECT_TRUE(talks[0]->AnimationElements()[static_cast<size_t>(i)].Sounds().empty());

    // And the recording is cleared for the next speech
    EXPECT_FALSE(listener->DidDetectSound());
    EXPECT_FALSE(listener->ReadSPData());
}

TEST_F(ListenerTest, AnimationThatKillsListeningMakesItDeafUntilHalfASecondAfter)
{
    RuntimeTests::ScopedVirtualClock clock;
    // Given an animation that kills listening: speech is dropped
    engine->killListener = true;
    Say(0.6, 1.5, 1.2);
    EXPECT_TRUE(engine->Requested<DefaultListenAnimation>().empty());

    // When it ends, speech in the next 500 ms is dropped too
    engine->killListener = false;
    Say(0.1, 0.3, 0.05);
    EXPECT_TRUE(engine->Requested<DefaultListenAnimation>().empty());
    EXPECT_FALSE(listener->DidDetectSound());

    // Then it hears again
    clock->Advance(Listener::ListenAgainDelay);
    Say(0.6, 1.5, 1.2);
    EXPECT_EQ(engine->Requested<DefaultListenAnimation>().size(), 1u);
    EXPECT_EQ(engine->Requested<DefaultTalkAnimation>().size(), 1u);
}

TEST_F(ListenerTest, SpeechWhileTheStateDoesNotListenIsDroppedUntouched)
{
    auto deaf = std::make_shared<ListeningState>(false);
    StateManager::Instance().SetCurrentState(deaf);
    EXPECT_EQ(microphone->State(), MicrophoneState::Ready) << "the state change stops the microphone";
    microphone->Start();   // still delivering, as a late packet would
    Say(0.6, 1.5, 1.2);
    EXPECT_FALSE(listener->DidDetectSound());
    EXPECT_EQ(listener->CurrentSoundProcessor().BackgroundLevel(), 0) << "no block reached the detector";
    EXPECT_TRUE(engine->Requested<DefaultListenAnimation>().empty());
}

TEST_F(ListenerTest, TheMicrophoneRunsOnlyWhileListeningIsWanted)
{
    listener->StopListener();
    EXPECT_EQ(microphone->State(), MicrophoneState::Ready);
    listener->StopListener();
    EXPECT_TRUE(listener->IsPaused());
    listener->ResumeListener();
    EXPECT_EQ(microphone->State(), MicrophoneState::Started);

    StateManager::Instance().SetCurrentState(std::make_shared<ListeningState>(false));
    EXPECT_EQ(microphone->State(), MicrophoneState::Ready);
    StateManager::Instance().SetCurrentState(state);
    EXPECT_EQ(microphone->State(), MicrophoneState::Started);
}

TEST_F(ListenerTest, LongerListeningWaitsThreeSecondsOfSilenceFromTheMomentItIsSet)
{
    ParloraApplicationSettings::SetLongerListening(true);
    Say(0.6, 1.5, 1.2);
    EXPECT_EQ(engine->Requested<DefaultListenAnimation>().size(), 1u);
    EXPECT_TRUE(engine->Requested<DefaultTalkAnimation>().empty());
    // Twelve silent blocks (3.12 s) end it; the block holding the end of the voice is loud
    microphone->Deliver(Silence(2.0));
    EXPECT_TRUE(engine->Requested<DefaultTalkAnimation>().empty());
    microphone->Deliver(Silence(0.5));
    EXPECT_EQ(engine->Requested<DefaultTalkAnimation>().size(), 1u);

    ParloraApplicationSettings::SetLongerListening(false);
    Say(0.6, 1.5, 1.2);
    EXPECT_EQ(engine->Requested<DefaultTalkAnimation>().size(), 2u);
}

TEST_F(ListenerTest, FlushTalkAnimationMakesTheReplyOnlyDuringSpeech)
{
    EXPECT_FALSE(listener->FlushTalkAnimation());
    Say(0.6, 1.0, 0.0);
    ASSERT_TRUE(listener->DidDetectSound());
    const auto talk = listener->FlushTalkAnimation();
    ASSERT_TRUE(talk);
    EXPECT_TRUE(engine->Requested<DefaultTalkAnimation>().empty()) << "made, not played";
    EXPECT_FALSE(listener->DidDetectSound());
}
