// The listener between a microphone the test feeds and an engine that records requests.

#include "engine/Engine.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/PCL/Sound/Microphone_XNA_Vocapt.h"
#include "engine/Parlora/Animations/DefaultListenAnimation.h"
#include "engine/Parlora/Animations/DefaultTalkAnimation.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "tests/platform/TempSettings.h"
#include "runtime/threading/ThreadPool.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/voice/FakeMicrophoneCapture.h"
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
using PlatformPCL::Sound::Microphone_XNA_Vocapt;
using PlatformPCL::Sound::MicrophoneState;
using namespace VoiceTests;
using namespace std::chrono_literals;

namespace {

constexpr int Rate = 48000;


class ListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ParloraApplicationSettings::ResetProperties();
        Engine::SetInstance(engine);
        Microphone::SetInstance(InstalledMicrophone());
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

    virtual std::shared_ptr<Microphone> InstalledMicrophone() { return microphone; }

    // At the microphone's rate.
    void Say(double leading, double speech, double trailing)
    {
        microphone->Deliver(Silence(leading, microphone->Rate));
        microphone->Deliver(Voice(speech, microphone->Rate));
        microphone->Deliver(Silence(trailing, microphone->Rate));
    }

    Tests::TempSettings settings;
    std::shared_ptr<VoiceEngine> engine = std::make_shared<VoiceEngine>();
    std::shared_ptr<FakeMicrophone> microphone = std::make_shared<FakeMicrophone>();
    std::shared_ptr<ListeningState> state = std::make_shared<ListeningState>();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

// Listens, but has nothing to answer with.
class SilentListeningState : public ListeningState {
public:
    std::shared_ptr<Veltrix::Parlora::Animations::ITalkAnimationFactory> TalkAnimationFactory() const override
    {
        return nullptr;
    }
};

// The listener over the real microphone client, whose capture component the test drives.
class ListenerOverCaptureTest : public ListenerTest {
protected:
    std::shared_ptr<Microphone> InstalledMicrophone() override { return client; }

    std::shared_ptr<FakeMicrophoneCapture> capture = std::make_shared<FakeMicrophoneCapture>();
    std::shared_ptr<Microphone_XNA_Vocapt> client = std::make_shared<Microphone_XNA_Vocapt>([this] { return capture; });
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

TEST_F(ListenerTest, WithoutATalkAnimationTheEndedSpeechIsForgottenAndTheNextOneHeard)
{
    // Given a state that listens but does not answer
    StateManager::Instance().SetCurrentState(std::make_shared<SilentListeningState>());

    // When speech ends and silence goes on
    Say(0.6, 1.5, 1.2);
    ASSERT_EQ(engine->Requested<DefaultListenAnimation>().size(), 1u);
    microphone->Deliver(Silence(5.0));

    // Then the pose is not requested again for every block, and nothing is kept
    EXPECT_EQ(engine->Requested<DefaultListenAnimation>().size(), 1u);
    EXPECT_FALSE(listener->DidDetectSound());
    EXPECT_TRUE(listener->CurrentSoundProcessor().GetOriginalSound(false).empty());

    // And the next speech is heard from its start
    Say(0.6, 1.5, 1.2);
    EXPECT_EQ(engine->Requested<DefaultListenAnimation>().size(), 2u);
    EXPECT_TRUE(engine->Requested<DefaultTalkAnimation>().empty());
}

TEST_F(ListenerTest, ADeviceReopenedAtAnotherRateIsMeasuredAtItsNewRate)
{
    // Given a listener set up at 48000 Hz whose device comes back at 44100 Hz
    microphone->Rate = 44100;

    // When speech comes
    Say(0.6, 1.5, 1.2);

    // Then the detector runs at the new rate and the answer is resampled from it: 1.5 s at
    // +15 % rate (the kept input lies between the speech and the speech plus two blocks)
    EXPECT_EQ(listener->CurrentSoundProcessor().SampleRate(), 44100);
    const auto talks = engine->Requested<DefaultTalkAnimation>();
    ASSERT_EQ(talks.size(), 1u);
    ASSERT_TRUE(talks[0]->Speech());
    const double kept = static_cast<double>(talks[0]->Speech()->size()) * 1.15;
    EXPECT_GT(kept, 1.5 * Rate * 0.97);
    EXPECT_LT(kept, (1.5 + 2 * 0.26) * Rate + 0.03 * Rate);
}

TEST_F(ListenerTest, AStateThatStopsListeningMidSpeechEndsTheListenPose)
{
    // Given the pose playing for speech not yet ended
    Say(0.6, 1.0, 0.0);
    const auto listens = engine->Requested<DefaultListenAnimation>();
    ASSERT_EQ(listens.size(), 1u);
    listens[0]->OnEntry();

    // When the game moves to a state that does not listen
    StateManager::Instance().SetCurrentState(std::make_shared<ListeningState>(false));

    // Then the engine is asked to end the pose
    const auto ended = engine->Ended();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], listens[0]);
}

TEST_F(ListenerOverCaptureTest, ADeviceLostWhileListeningWasOffIsBroughtBackWhenItIsWanted)
{
    // Lost while capturing and then paused (which ends the retries), or lost while paused
    for (const bool lostWhileCapturing : {true, false}) {
        RuntimeTests::ScopedVirtualClock clock;
        ASSERT_EQ(client->State(), MicrophoneState::Started);
        const int starts = capture->StartCalls;
        if (lostWhileCapturing)
            capture->Raise(Vocapt::DeviceState::DeviceStateInError);
        listener->StopListener();
        if (!lostWhileCapturing)
            capture->Raise(Vocapt::DeviceState::DeviceStateInError);
        clock->Advance(Microphone_XNA_Vocapt::RecoveryDelay * 3);
        Runtime::ThreadPool::WaitForIdle(5s);
        ASSERT_EQ(client->State(), MicrophoneState::Error);
        ASSERT_EQ(capture->StartCalls, starts) << "no retries while listening is off";

        // When listening is wanted again, the device is started again at once
        listener->ResumeListener();
        clock->Advance(0ms);
        ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return capture->StartCalls == starts + 1; }))
            << "lost while capturing: " << lostWhileCapturing;

        // Then once it is back the microphone captures for the listener again
        capture->Raise(Vocapt::DeviceState::DeviceStateInitialized);
        EXPECT_EQ(client->State(), MicrophoneState::Started) << "lost while capturing: " << lostWhileCapturing;
    }
}
