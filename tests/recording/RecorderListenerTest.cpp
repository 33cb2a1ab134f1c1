// Stopping a recording while the character has heard speech but not answered yet.

#include "engine/Engine.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/Parlora/Animations/DefaultTalkAnimation.h"
#include "engine/Sound/SoundEffect.h"
#include "engine/Sound/SoundRecorder.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "recording/Recorder.h"
#include "tests/platform/TempSettings.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/voice/VoiceTestSupport.h"

#include <gtest/gtest.h>

using Veltrix::Core::Engine;
using Veltrix::Core::Recorder;
using Veltrix::Core::Gamelogic::StateManager;
using Veltrix::Core::Sound::Listener;
using Veltrix::Core::Sound::SoundRecorder;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::Parlora::Animations::DefaultTalkAnimation;
using PlatformPCL::Sound::Microphone;

namespace {

// Wires a live Listener to the voice test engine and fake microphone, with a listening game state
// current, so speech can be detected before a recording stops.
class RecorderListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ParloraApplicationSettings::ResetProperties();
        Engine::SetInstance(engine);
        Microphone::SetInstance(microphone);
        engine->listener = listener;
        StateManager::Instance().SetCurrentState(state);
        // The listener is initialized before it starts listening, and the recorder is installed
        // only after that; TearDown removes the recorder first.
        RuntimeTests::Await(listener->InitializeAsync());
        listener->StartListener();
        Recorder::SetInstance(recorder);
    }
    void TearDown() override
    {
        Recorder::SetInstance(nullptr);
        StateManager::Instance().Reset();
        engine->listener.reset();
        Microphone::SetInstance(nullptr);
        Engine::SetInstance(nullptr);
        ParloraApplicationSettings::ResetProperties();
    }

    Tests::TempSettings settings;
    std::shared_ptr<VoiceTests::VoiceEngine> engine = std::make_shared<VoiceTests::VoiceEngine>();
    std::shared_ptr<VoiceTests::FakeMicrophone> microphone = std::make_shared<VoiceTests::FakeMicrophone>();
    std::shared_ptr<VoiceTests::ListeningState> state = std::make_shared<VoiceTests::ListeningState>();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

} // namespace

// The reply the listener would play is added whole, its speech starting with its first
// frame; it is made for the clip, not played.
TEST_F(RecorderListenerTest, StopAfterSpeechBeforeItsReply_AddsTheWholeReply)
{
    recorder->Start();
    auto shown = std::make_shared<Veltrix::Core::Animations::AnimationElement>("talk02_DC", 1);
    shown->SetIsRecordable(true);
    engine->FrameRendered(*engine, shown);
    // 0.6 s of silence and then 1.0 s of voice is enough for the listener to report detected
    // sound, which the assertion requires.
    microphone->Deliver(VoiceTests::Silence(0.6));
    microphone->Deliver(VoiceTests::Voice(1.0));
    ASSERT_TRUE(listener->DidDetectSound());

    recorder->Stop();

    // One mouth frame per 100 ms of speech and three closing frames after the shown frame
    const auto frames = recorder->RecordedFrames();
    // The shown frame plus at least ten mouth frames for the 1 s of speech.
    EXPECT_GE(frames.size(), 1u + 10u);
    EXPECT_EQ(recorder->VideoDuration(), static_cast<int32_t>(frames.size()) * 100);
    const auto sounds = SoundRecorder::Instance().Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    // 4800 samples are one 100 ms frame at 48 kHz, so the reply's sound begins right after the
    // shown frame.
    EXPECT_EQ(sounds[0].Start, 4800);
    // More than 0.8 s of 48 kHz audio, that is more than 38400 samples.
    EXPECT_GT(sounds[0].Effect->AudioSamples(), 48000 * 8 / 10);
    EXPECT_TRUE(engine->Requested<DefaultTalkAnimation>().empty());
    // The stop consumes the detected speech, so the listener no longer reports it.
    EXPECT_FALSE(listener->DidDetectSound());
}
