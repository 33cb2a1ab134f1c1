// The voice road end to end: generated speech fed into the test PulseAudio daemon's pipe
// source, heard through the real capture component by the engine's listener, answered by
// the talk animation in the shifted voice, played by OpenAL into the daemon's null sink
// and recorded from its monitor.

#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/Libvpx/VP8Decoder.h"
#include "engine/PCL/Sound/Microphone_XNA_Vocapt.h"
#include "engine/Parlora/Animations/DefaultListenAnimation.h"
#include "engine/Parlora/Animations/DefaultSpeechAnimation.h"
#include "engine/Parlora/Animations/DefaultTalkAnimation.h"
#include "engine/Parlora/Animations/IListenAnimationFactory.h"
#include "engine/Parlora/Animations/ITalkAnimationFactory.h"
#include "engine/Sound/SoundEffect.h"
#include "engine/Sound/SoundEffectInstance.h"
#include "engine/Sound/SoundManager.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/engine/IdlingState.h"
#include "tests/engine/SoundTestSupport.h"
#include "tests/platform/TempSettings.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/PulseAudioDaemon.h"
#include "tests/support/SpeechFixture.h"
#include "tests/voice/pulse/LiveVoiceEngine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

using namespace std::chrono_literals;
using namespace Veltrix::Parlora::Animations;
using Veltrix::Core::Engine;
using Veltrix::Core::EngineImpl;
using Veltrix::Core::Gamelogic::StateManager;
using PlatformPCL::Sound::Microphone;
using PlatformPCL::Sound::Microphone_XNA_Vocapt;
using PlatformPCL::Sound::MicrophoneState;
using RuntimeTests::PumpUntil;
using TestSupport::PulseAudioDaemon;
using VoiceTests::ExpectedPitchRatio;
using VoiceTests::VoiceState;

namespace {

const std::filesystem::path GeneratedAssets = MIMBLET_ASSETS_DIR;
constexpr int AppRate = 48000;

struct SourceFormat {
    uint32_t Rate;
    uint32_t Channels;
};

class VoiceRoadTest : public ::testing::TestWithParam<SourceFormat> {
protected:
    void SetUp() override { ASSERT_TRUE(voiceEngine.Start()); }

    void Feed(const std::vector<int16_t>& mono) { daemon.FeedSamples(TestSupport::Spread(mono, GetParam().Channels)); }
    std::vector<int16_t> Silence(double seconds) const
    {
        return std::vector<int16_t>(static_cast<size_t>(seconds * GetParam().Rate), 0);
    }

    PulseAudioDaemon daemon{{.SourceRate = GetParam().Rate, .SourceChannels = GetParam().Channels}};
    Tests::TempSettings settings;
    VoiceTests::LiveVoiceEngine voiceEngine{GeneratedAssets};
    std::shared_ptr<VoiceState>& state = voiceEngine.state;
    std::shared_ptr<EngineImpl>& engine = voiceEngine.engine;
};

} // namespace

TEST_P(VoiceRoadTest, SpeechIsHeardAndAnsweredInTheShiftedVoice)
{
    // Given the output recorded from the start (the recorder takes a moment to connect),
    // generated speech at the source's rate and the same speech at the app's rate
    daemon.StartRecordingOutput();
    QTemporaryDir folder;
    const auto speech = TestSupport::GenerateSpeech(folder.path().toStdString(), GetParam().Rate);
    const auto reference = TestSupport::GenerateSpeech(folder.path().toStdString(), AppRate);
    const double inputF0 = TestSupport::MedianF0(reference, AppRate);
    ASSERT_GT(inputF0, 60.0);

    // When it is spoken after some silence, the character listens
    Feed(Silence(0.6));
    Feed(speech);
    ASSERT_TRUE(PumpUntil([&] { return !state->Listens().empty() && state->Listens()[0]->Started(); }, 15s));

    // And when the silence has gone on, it answers once in the shifted voice
    Feed(Silence(1.2));
    ASSERT_TRUE(PumpUntil([&] { return !state->Talks().empty() && state->Talks()[0]->Started(); }, 15s));
    const auto talk = state->Talks()[0];

    // While it talks, speech is not heard
    Feed(Silence(0.6));
    Feed(speech);
    Feed(Silence(1.2));
    ASSERT_TRUE(PumpUntil([&] { return talk->Ended() || !talk->Started(); }, 20s));
    // The recorder writes what the monitor gave it with some delay, longer on a busy
    // machine (its recording began with the silence before): wait for the whole answer
    ASSERT_TRUE(talk->Speech());
    const double voiceLoudSeconds = TestSupport::LoudSeconds(*talk->Speech(), AppRate);
    size_t checkedBytes = 0;
    PumpUntil([&] {
        if (daemon.RecordedOutputBytes() == checkedBytes)
            return false;
        const auto sofar = daemon.RecordedOutput();
        checkedBytes = sofar.size();
        return TestSupport::LoudSeconds(TestSupport::Samples(sofar), AppRate) >= voiceLoudSeconds - 0.05;
    }, 10s);
    const auto recorded = daemon.StopRecordingOutput();
    EXPECT_EQ(state->Listens().size(), 1u);
    EXPECT_EQ(state->Talks().size(), 1u);

    // Then the answer is the kept speech (trailing silence dropped) at the app's rate,
    // 15 % shorter, one mouth frame per 100 ms and three closing frames, its sound on the first
    ASSERT_TRUE(talk->Speech());
    const auto& voice = *talk->Speech();
    const double heard = static_cast<double>(voice.size()) * 1.15;
    const double block = 0.26 * AppRate;
    EXPECT_GT(heard, static_cast<double>(reference.size()) - 2 * block);
    EXPECT_LT(heard, static_cast<double>(reference.size()) + 2 * block);
    EXPECT_EQ(talk->FrameCount(), static_cast<int32_t>(10 * voice.size() / AppRate) + 3);
    const auto& sounds = talk->AnimationElements()[0].Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]->Effect()->AudioSamples(), static_cast<int>(voice.size()));

    // Its voice is higher by six semitones and the 15 % rate
    EXPECT_NEAR(TestSupport::MedianF0(voice, AppRate) / inputF0, ExpectedPitchRatio, 0.1 * ExpectedPitchRatio);

    // And that voice is what reached the output
    const auto output = TestSupport::Samples(recorded);
    EXPECT_NEAR(TestSupport::LoudSeconds(output, AppRate), TestSupport::LoudSeconds(voice, AppRate), 0.1);
    EXPECT_NEAR(TestSupport::MedianF0(output, AppRate) / inputF0, ExpectedPitchRatio, 0.1 * ExpectedPitchRatio);

    // And half a second after it has finished, speech is heard again. The pipe delivers
    // only what is written, so silence shows the listener when the talk ended.
    Feed(Silence(0.1));
    PumpUntil([] { return false; }, 700ms);
    Feed(Silence(0.6));
    Feed(speech);
    EXPECT_TRUE(PumpUntil([&] { return state->Listens().size() == 2; }, 15s));
}

// 48000 Hz mono goes straight through; 44100 Hz stereo is reduced to its first channel
// and resampled.
INSTANTIATE_TEST_SUITE_P(Sources, VoiceRoadTest, ::testing::Values(SourceFormat{48000, 1}, SourceFormat{44100, 2}),
                         [](const auto& info) {
                             return std::to_string(info.param.Rate) + "Hz" + std::to_string(info.param.Channels) + "ch";
                         });
