#include "RecordingTestSupport.h"

#include "engine/Parlora/Animations/DefaultListenAnimation.h"
#include "engine/Parlora/Animations/DefaultSpeechAnimation.h"
#include "engine/Parlora/Animations/DefaultTalkAnimation.h"

using namespace RecordingTests;
using Veltrix::Core::Recorder;
using Veltrix::Core::Animations::AnimationElement;
using Veltrix::Core::Sound::SoundEffect;
using Veltrix::Core::Sound::SoundRecorder;

namespace {

// Counts the recorder's recording events.
struct RecordingEvents {
    explicit RecordingEvents(Recorder& recorder)
        : started(recorder.RecordingStarted.connect([this](Recorder&) { ++starts; })),
          ended(recorder.RecordingEnded.connect([this](Recorder&) { ++ends; }))
    {
    }
    int starts = 0;
    int ends = 0;
    boost::signals2::scoped_connection started;
    boost::signals2::scoped_connection ended;
};

struct SequenceCase {
    const char* name;
    // s: Start, e: Stop, r: a recordable frame shown, k: a recordable frame skipped,
    // l: a listen frame (not recordable), t: the listen animation takes back 300 ms
    const char* steps;
    size_t frames;
    int32_t duration;
    int starts;
    int ends;
};

class RecorderSequence : public RecorderFixture, public ::testing::WithParamInterface<SequenceCase> {};

std::shared_ptr<SoundEffect> Sound(int milliseconds)
{
    auto samples = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(milliseconds) * 96, uint8_t{3});
    return SoundEffect::Create(samples, 48000, 1, 16);
}

// A reply of `frames` recordable mouth frames (stream frames 100, 101, ...) with a sound on the first.
std::shared_ptr<Veltrix::Parlora::Animations::DefaultTalkAnimation> Reply(int frames)
{
    auto speech = std::make_shared<Veltrix::Parlora::Animations::DefaultSpeechAnimation>();
    auto talk = std::make_shared<Veltrix::Parlora::Animations::DefaultTalkAnimation>(speech, std::vector<int16_t>{});
    for (int i = 0; i < frames; ++i) {
        AnimationElement element("talk", 100 + i);
        element.SetIsRecordable(true);
        talk->AnimationElements().push_back(std::move(element));
    }
    talk->AnimationElements().front().AddSound(Sound(200)->CreateInstance(), true);
    return talk;
}

std::vector<int> FirstBytes(const Recorder::FrameList& frames)
{
    std::vector<int> bytes;
    std::vector<uint8_t> pixels(FakeEngine::FrameBytes);
    for (const auto& frame : frames) {
        frame->GetFramePixelBuffer(pixels);
        bytes.push_back(pixels[0]);
    }
    return bytes;
}

} // namespace

TEST_P(RecorderSequence, CountsKeptFramesAndTheLength)
{
    const auto& param = GetParam();
    RecordingEvents events(*recorder);
    int frame = 0;
    for (const char* step = param.steps; *step; ++step) {
        switch (*step) {
        case 's': recorder->Start(); break;
        case 'e': recorder->Stop(); break;
        case 'r': engine->Play(++frame); break;
        case 'k': engine->Play(++frame, true, true); break;
        case 'l': engine->Play(++frame, false); break;
        case 't': recorder->TakeBackListeningTime(300); break;
        default: FAIL() << "unknown step " << *step;
        }
    }
    EXPECT_EQ(recorder->RecordedFrames().size(), param.frames);
    EXPECT_EQ(recorder->CanProcess(), param.frames > 0);
    EXPECT_EQ(recorder->VideoDuration(), param.duration);
    EXPECT_EQ(events.starts, param.starts);
    EXPECT_EQ(events.ends, param.ends);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecorderSequence,
    ::testing::Values(
        SequenceCase{"RecordableFrames_ShownOrSkipped", "srrke", 3, 300, 1, 1},
        SequenceCase{"FramesOutsideTheRecording_AreNotKept", "rrsre", 1, 100, 1, 1},
        SequenceCase{"ListenFrames_CountUntilTakenBack", "srlllr", 2, 500, 1, 0},
        SequenceCase{"ListenFrames_TakenBack", "srllltre", 2, 200, 1, 1},
        SequenceCase{"OnlyListenFrames_NothingToProcess", "sllle", 0, 300, 1, 1},
        // Listening that began before the recording took back only what the recording counted.
        SequenceCase{"ListeningBeganBeforeTheRecording", "srltre", 2, 200, 1, 1},
        SequenceCase{"TakenBackTwice_NeverBelowWhatWasKept", "srlttr", 2, 200, 1, 0},
        SequenceCase{"StartTwice_KeepsTheFirstRecording", "srsre", 2, 200, 1, 1},
        SequenceCase{"StopWithoutStart_RaisesNothing", "er", 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The real listen animation gives back the time it listened: with listening that began
// before the recording, the length drops to what was kept, never below it.
TEST_F(RecorderFixture, ListenAnimationExit_NeverTakesTheLengthBelowWhatWasKept)
{
    auto speech = std::make_shared<Veltrix::Parlora::Animations::DefaultSpeechAnimation>();
    Veltrix::Parlora::Animations::DefaultListenAnimation listen(speech);
    listen.OnCycle(0);
    listen.OnCycle(0);   // 200 ms listened before the recording started
    recorder->Start();
    engine->Play(1);
    engine->Play(2, false);
    listen.OnCycle(0);
    listen.OnExit();

    EXPECT_EQ(recorder->VideoDuration(), 100);
    EXPECT_EQ(recorder->RecordedFrames().size(), 1u);
}

TEST_F(RecorderFixture, AKeptFrame_IsACopy_LaterChangesToTheElementDoNotReachTheClip)
{
    recorder->Start();
    auto element = std::make_shared<AnimationElement>("idle", 5);
    element->SetIsRecordable(true);
    engine->FrameRendered(*engine, element);
    element->Bitmaps().front().FrameIndex = 6;
    recorder->Stop();

    EXPECT_EQ(FirstBytes(recorder->RecordedFrames()), std::vector<int>{5});
}

// Stopping in the middle of a reply keeps the rest of it, with its sounds placed at the
// frame they start on.
TEST_F(RecorderFixture, StopDuringAReply_AddsItsRemainingFramesAndTheirSounds)
{
    auto talk = Reply(5);
    talk->SetCurrentFrame(2);
    talk->AnimationElements()[2].AddSound(Sound(100)->CreateInstance(), true);
    engine->current = talk;
    recorder->Start();
    engine->Play(1);
    engine->Play(2);

    recorder->Stop();

    EXPECT_EQ(FirstBytes(recorder->RecordedFrames()), (std::vector<int>{1, 2, 102, 103, 104}));
    EXPECT_EQ(recorder->VideoDuration(), 500);
    // Frame 102's sound starts where that frame is in the clip: 2 frames in (4800 samples each).
    const auto sounds = SoundRecorder::Instance().Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].Start, 2 * 4800);
}

// The track is rebuilt from the recorded frames, so a sound started with the third kept
// frame starts 200 ms into the clip, with its picture.
TEST_F(RecorderFixture, ASoundStartedWithAFrame_StartsWithItsPictureInTheClip)
{
    engine->Play(1);   // before the recording: not counted in the clip
    recorder->Start();
    engine->Play(2);
    engine->Play(3, false);   // listening: cut from picture and sound alike
    engine->Play(4);
    engine->Play(5, true, false, Sound(100)->CreateInstance());
    recorder->Stop();

    EXPECT_EQ(FirstBytes(recorder->RecordedFrames()), (std::vector<int>{2, 4, 5}));
    const auto sounds = SoundRecorder::Instance().Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].Start, 2 * 4800);
}

// The engine stopped (paused game) on a reply it had not begun: the whole reply is added.
TEST_F(RecorderFixture, StopWithTheEngineStoppedOnAReply_AddsTheWholeReply)
{
    auto talk = Reply(3);
    engine->stopped = talk;
    recorder->Start();
    engine->Play(1);

    recorder->Stop();

    EXPECT_EQ(FirstBytes(recorder->RecordedFrames()), (std::vector<int>{1, 100, 101, 102}));
    const auto sounds = SoundRecorder::Instance().Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].Start, 1 * 4800);
}

TEST_F(RecorderFixture, Start_DropsThePreviousClipAndItsResult)
{
    RecordClip(2, 0);
    recorder->ProcessVideoInBackground();
    const auto file = recorder->VideoFile();
    ASSERT_TRUE(AwaitFile(*file));
    FinishRun();

    recorder->Start();
    EXPECT_FALSE(recorder->VideoFile());
    EXPECT_FALSE(recorder->GetPreviewVideoData().VideoFrames);
    engine->Play(1);
    recorder->Stop();
    EXPECT_EQ(recorder->RecordedFrames().size(), 1u);
}
