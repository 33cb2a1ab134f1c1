// The listen and talk animations and their factories, over an engine that only records.

#include "engine/Animations/AnimationElement.h"
#include "engine/Engine.h"
#include "engine/Parlora/Animations/DefaultListenAnimation.h"
#include "engine/Parlora/Animations/DefaultTalkAnimation.h"
#include "recording/Recorder.h"
#include "runtime/Exceptions.h"
#include "tests/voice/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using Veltrix::Core::Engine;
using Veltrix::Core::Recorder;
using namespace Veltrix::Parlora::Animations;
using namespace VoiceTests;

namespace {

// Installs a recording VoiceEngine as the global Engine before each test; TearDown clears both the
// Engine and the Recorder instances so nothing one test set up reaches the next.
class VoiceAnimationsTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::SetInstance(engine); }
    void TearDown() override
    {
        Engine::SetInstance(nullptr);
        Recorder::SetInstance(nullptr);
    }

    std::shared_ptr<VoiceEngine> engine = std::make_shared<VoiceEngine>();
    // One counting speech animation shared by the animations a test builds, so its counters show
    // which events they raised.
    std::shared_ptr<CountingSpeechAnimation> speech = std::make_shared<CountingSpeechAnimation>();
};

} // namespace

TEST_F(VoiceAnimationsTest, EveryConstructorRefusesAMissingSpeechAnimation)
{
    // Each construction passes nullptr as the speech animation; the loop fails any that returns
    // normally and checks the message of each one that throws.
    const std::function<void()> constructions[] = {
        [] { DefaultListenAnimationFactory factory(nullptr); },
        [] { DefaultTalkAnimationFactory factory(nullptr); },
        [] { DefaultListenAnimation animation(nullptr); },
        [] { DefaultTalkAnimation animation(nullptr, std::vector<int16_t>(10)); },
    };
    for (const auto& construct : constructions) {
        try {
            construct();
            ADD_FAILURE() << "accepted";
        } catch (const Runtime::ArgumentNullException& e) {
            EXPECT_STREQ(e.what(), "speechAnimation must not be null");
        }
    }
}

TEST_F(VoiceAnimationsTest, MouthIndexFollowsTheLoudness)
{
    // The engine's Rand answers the middle of its range: 2 for 1..4
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 2}, {3072, 2}, {3999, 2}, {4000, 3}, {4096, 4}, {9216, 9}, {10023, 9}, {10024, 10},
        {10240, 10}, {15360, 11}, {27648, 14}, {31744, 14}, {40000, 15},
    };
    // The index steps at 4000 (3), 4096 (4) and 10024 (10), stays at 14 from 27648 to 31744, and
    // 40000 gives 15.
    for (const auto& [amplitude, frame] : cases)
        EXPECT_EQ(DefaultTalkAnimation::NormalisedMouthIndex(amplitude), frame) << amplitude;
}

TEST_F(VoiceAnimationsTest, TalkGivesAMouthFramePer100msThenThreeClosingFramesWithTheSoundFirst)
{
    // Given 1.5 s of processed speech and no loudness measured (mouth frame 2 of "talk02_DC")
    auto talk = DefaultTalkAnimation::Create<DefaultTalkAnimation>(speech, std::vector<int16_t>(72000, 1000));

    // Then 15 mouth frames and 3 of the closed mouth (stream frames start at 1)
    ASSERT_EQ(talk->FrameCount(), 18);
    // 72000 / 48000 = 1.5 s gives 15 frames of 100 ms; mouth frame 2 shows as stream index 3
    // because stream frames count from 1.
    for (int32_t i = 0; i < 18; ++i) {
        const auto& element = talk->AnimationElements()[static_cast<size_t>(i)];
        EXPECT_EQ(element.Bitmaps().front().FrameIndex, i < 15 ? 3 : 1) << i;
        EXPECT_TRUE(element.IsRecordable());
        EXPECT_EQ(element.Sounds().size(), i == 0 ? 1u : 0u) << i;
    }
    EXPECT_TRUE(talk->KillListener());
    EXPECT_EQ(talk->Priority, 40);
    EXPECT_EQ(talk->Name(), "talk02_DC");
}

TEST_F(VoiceAnimationsTest, TalkWithoutSpeechHasNoFrames)
{
    // The engine's listener has heard nothing
    engine->listener = std::make_shared<Veltrix::Core::Sound::Listener>();
    auto talk = DefaultTalkAnimationFactory(speech).NewTalkAnimation();
    // Built from the engine's listener, which has heard nothing; the cast reaches the
    // DefaultTalkAnimation behind the factory's result.
    EXPECT_EQ(std::dynamic_pointer_cast<DefaultTalkAnimation>(talk)->FrameCount(), 0);
}

TEST_F(VoiceAnimationsTest, TalkTellsTheSpeechAnimationWhenItLeaves)
{
    auto talk = DefaultTalkAnimation::Create<DefaultTalkAnimation>(speech, std::vector<int16_t>(4800, 1000));
    talk->OnEntry();
    talk->OnCycle(3);
    EXPECT_EQ(talk->LastCycle(), 3);
    talk->OnFinished();
    EXPECT_TRUE(talk->HaveFinishedNormally());
    // OnExit clears the finished-normally flag that OnFinished set, and speechFinished counts one
    // event.
    talk->OnExit();
    EXPECT_FALSE(talk->HaveFinishedNormally());
    EXPECT_EQ(speech->speechFinished, 1);
}

TEST_F(VoiceAnimationsTest, ListenHoldsItsPoseAndGivesItsTimeBackToTheClip)
{
    // Given a recording 5 s long, 4.3 s kept and 0.7 s heard while listening
    auto recorder = Recorder::Instance();
    Veltrix::Core::Animations::AnimationElement kept;
    kept.SetIsRecordable(true);
    const Veltrix::Core::Animations::AnimationElement heard;
    for (int i = 0; i < 43; ++i)
        recorder->AddNewFrame(&kept);
    for (int i = 0; i < 7; ++i)
        recorder->AddNewFrame(&heard);
    // 50 frames give 5000 ms, so each frame lasts 100 ms; the 7 frames of the default,
    // unrecordable element are the 0.7 s heard.
    ASSERT_EQ(recorder->VideoDuration(), 5000);
    auto listen = std::make_shared<DefaultListenAnimation>(speech);
    EXPECT_FALSE(listen->KillListener());
    EXPECT_EQ(listen->Priority, 40);

    // When it runs seven frames
    listen->OnEntry();
    EXPECT_EQ(listen->FrameCount(), 1);
    EXPECT_EQ(speech->listeningStarted, 1);
    for (int32_t i = 0; i < 7; ++i) {
        listen->OnCycle(0);
        // JumpFrame stays 0 on every cycle, so the single frame repeats and the pose holds.
        EXPECT_EQ(listen->JumpFrame, 0);
    }
    listen->OnExit();

    // Then 700 ms come off the clip
    EXPECT_EQ(listen->ListenTime(), 700);
    EXPECT_EQ(Recorder::Instance()->VideoDuration(), 4300);
    EXPECT_EQ(speech->listeningFinished, 1);
}

TEST_F(VoiceAnimationsTest, StopListeningQuitsOnceWhileStarted)
{
    auto listen = std::make_shared<DefaultListenAnimation>(speech);
    listen->StopListening();
    EXPECT_TRUE(engine->Ended().empty()) << "not started yet";
    listen->OnEntry();
    // A StopListening and a Quit after OnEntry together end the animation once.
    listen->StopListening();
    listen->Quit();
    EXPECT_EQ(engine->Ended().size(), 1u);
}
