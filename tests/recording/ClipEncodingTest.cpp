#include "RecordingTestSupport.h"

#include "engine/Animations/VideoAnimationDescription.h"
#include "recording/Recording/ImageFrameInfo.h"
#include "recording/Recording/VideoFrameInfo.h"

#include "platform/Navigation/NavigationManager.h"

#include <atomic>
#include <fstream>
#include <future>
#include <thread>

using namespace RecordingTests;
using Veltrix::Core::Recorder;
using Veltrix::Core::Recording::ImageFrameInfo;

namespace {

class ProgressLog final : public Veltrix::Core::Recording::IProgress {
public:
    void Report(double value) override { values.push_back(value); }
    std::vector<double> values;
};

// Counts the recorder's encoding events.
struct RunEvents {
    explicit RunEvents(Recorder& recorder)
        : started(recorder.ProcessingStarted.connect([this](Recorder&) { ++starts; })),
          completed(recorder.ProcessingComplete.connect([this](Recorder&) { ++completions; }))
    {
    }
    std::atomic<int> starts = 0;
    std::atomic<int> completions = 0;
    boost::signals2::scoped_connection started;
    boost::signals2::scoped_connection completed;
};

struct EncodingCase {
    const char* name;
    int frames;
    int trackMs;
    std::vector<Call> calls;
};

class ClipEncoding : public RecorderFixture, public ::testing::WithParamInterface<EncodingCase> {};

} // namespace

// The track goes first; silence is added only where the pictures run past it, so the
// closing picture gets silence of its own length.
TEST_P(ClipEncoding, SendsTheTrackThenEachFrameWithSilenceWherePicturesRunPastIt)
{
    const auto& param = GetParam();
    UseClosingPicture(FakeEngine::Width, FakeEngine::Height, QColor(9, 9, 9));
    RecordClip(param.frames, param.trackMs);

    const auto file = Encode();

    ASSERT_TRUE(file);
    EXPECT_EQ(*file, Runtime::StorageRoots::LocalFolder() / "Mimblet.mp4");
    EXPECT_TRUE(std::filesystem::exists(*file));
    EXPECT_EQ(component->Calls(), param.calls);
    FinishRun();
    EXPECT_FALSE(recorder->Processing());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClipEncoding,
    ::testing::Values(
        // 3 frames of 100 ms beside a 300 ms track; 3000 ms of closing picture: 144000 samples.
        EncodingCase{"TrackAsLongAsThePictures", 3, 300,
                     {Audio(28800, false), Frame(100, 1), Frame(100, 2), Frame(100, 3), Audio(288000, true),
                      Frame(3000, 9), Finalize()}},
        // No sound played: no track first, every frame brings silence of its own length.
        EncodingCase{"EmptyTrack", 3, 0,
                     {Audio(9600, true), Frame(100, 1), Audio(9600, true), Frame(100, 2), Audio(9600, true),
                      Frame(100, 3), Audio(288000, true), Frame(3000, 9), Finalize()}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecorderFixture, Progress_ForFourFrames_IsReportedAfterTheTrackOncePerFrameAndBeforeTheEnd)
{
    UseClosingPicture(FakeEngine::Width, FakeEngine::Height);
    RecordClip(3, 300);
    auto progress = std::make_shared<ProgressLog>();
    recorder->SetProgressUpdater(progress);

    ASSERT_TRUE(Encode());
    FinishRun();

    const std::vector<double> expected{0.1, 0.1, 0.3, 0.5, 0.7, 0.95};
    ASSERT_EQ(progress->values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(progress->values[i], expected[i]) << i;
    EXPECT_FALSE(recorder->ProgressUpdater()) << "the run lets go of the view at its end";
}

TEST_F(RecorderFixture, Progress_ForAViewThatIsGone_IsDropped)
{
    RecordClip(2, 0);
    auto progress = std::make_shared<ProgressLog>();
    recorder->SetProgressUpdater(progress);
    std::weak_ptr<ProgressLog> gone = progress;
    progress.reset();

    ASSERT_TRUE(Encode());
    FinishRun();
    EXPECT_TRUE(gone.expired());
}

// Cancelled after frame 2: the result is none at once, the partial file is dropped
// unfinished, and both a request made while the cancelled run ends and a later one get
// runs of their own.
TEST_F(RecorderFixture, Cancel_StopsBeforeTheNextFrame_AndARequestAtOnceGetsAFreshRun)
{
    RecordClip(4, 0);
    RunEvents events(*recorder);
    auto progress = std::make_shared<ProgressLog>();
    std::optional<Recorder::FileResult> cancelled;
    std::optional<Recorder::FileResult> again;
    bool cancelReturned = false;
    std::atomic<bool> requestedAgain = false;
    component->onFrame = [&](int frame) {
        if (frame != 2 || cancelled)
            return;
        cancelled = recorder->VideoFile();
        cancelReturned = recorder->CancelProcessing();
        // The user exports again at once, while this run is still ending.
        recorder->SetProgressUpdater(progress);
        recorder->ProcessVideoInBackground();
        again = recorder->VideoFile();
        requestedAgain = true;
    };

    recorder->ProcessVideoInBackground();
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return requestedAgain.load(); }));

    EXPECT_TRUE(cancelReturned);
    EXPECT_FALSE(AwaitFile(*cancelled));
    ASSERT_TRUE(again) << "a request right after a cancel must get a result to wait for";
    const auto file = AwaitFile(*again);
    ASSERT_TRUE(file);
    EXPECT_TRUE(std::filesystem::exists(*file));
    FinishRun();

    // First run: frames 1 and 2, never finalized; second run: all 4 frames.
    const auto calls = component->Calls();
    const std::vector<Call> expected{Audio(9600, true), Frame(100, 1), Audio(9600, true), Frame(100, 2),
                                     Audio(9600, true), Frame(100, 1), Audio(9600, true), Frame(100, 2),
                                     Audio(9600, true), Frame(100, 3), Audio(9600, true), Frame(100, 4), Finalize()};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(component->Created(), 2);
    // The second run's view is not let go by the first run's end.
    EXPECT_EQ(progress->values, (std::vector<double>{0.1, 0.1, 0.1 + 0.8 / 4, 0.1 + 2 * 0.8 / 4, 0.1 + 3 * 0.8 / 4, 0.95}));
    EXPECT_EQ(events.starts, 2);
    EXPECT_EQ(events.completions, 2);
    EXPECT_FALSE(recorder->Processing());
    EXPECT_FALSE(recorder->CancelProcessing()) << "nothing left to cancel once the file is there";
}

// Quitting while a clip is saved ends the run before its next frame and leaves no file
// (an unfinished one has no index and never plays); so does a run that fails. The close
// goes last: once begun, it lets no run start.
TEST_F(RecorderFixture, AppClosingOrAFailure_EndsTheRun_AndLeavesNoFile)
{
    const auto clip = Runtime::StorageRoots::LocalFolder() / "Mimblet.mp4";
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "failure");
        RecordClip(4, 0);
        const auto before = static_cast<std::ptrdiff_t>(component->Calls().size());
        std::promise<void> gate;
        auto released = gate.get_future().share();
        std::atomic<bool> atFrame2 = false;
        component->onFrame = [&, released, closing](int frame) {
            if (frame != 2)
                return;
            atFrame2 = true;
            released.wait();
            if (!closing)
                throw Runtime::PlatformException(Runtime::HResults::Fail, "encoder failed");
        };
        recorder->ProcessVideoInBackground();
        const auto result = recorder->VideoFile();
        ASSERT_TRUE(result);
        ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return atFrame2.load(); }));
        ASSERT_TRUE(std::filesystem::exists(clip)) << "the run writes its file";

        if (closing)
            Veltrix::Navigation::NavigationManager::ApplicationClosing();
        gate.set_value();

        EXPECT_FALSE(AwaitFile(*result));
        FinishRun();
        EXPECT_FALSE(std::filesystem::exists(clip));
        const auto calls = component->Calls();
        const auto run = calls.begin() + before;
        EXPECT_EQ(std::count_if(run, calls.end(), [](const Call& c) { return c.Kind == "frame"; }), closing ? 2 : 1);
        EXPECT_TRUE(std::none_of(run, calls.end(), [](const Call& c) { return c.Kind == "finalize"; }));
        component->onFrame = nullptr;
        recorder->ClearData();
    }
}

// Asked for once the app's close has begun (by a step the close's wait runs), the clip's
// encoding does not start: nobody would see it, and the close would wait for it.
TEST_F(RecorderFixture, AfterTheAppsCloseBegan_NoEncodingStarts)
{
    // Given a recorded clip and the app's close begun
    RecordClip(4, 0);
    const int created = component->Created();
    Veltrix::Navigation::NavigationManager::ApplicationClosing();

    // When its encoding is asked for
    recorder->ProcessVideoInBackground();

    // Then none is requested: no encoder is made and no file written
    EXPECT_FALSE(recorder->VideoFile());
    EXPECT_TRUE(RuntimeTests::SettlePoolWork());
    EXPECT_EQ(component->Created(), created);
    EXPECT_FALSE(std::filesystem::exists(Runtime::StorageRoots::LocalFolder() / "Mimblet.mp4"));
}

// A clip file left by a run of the program that ended while it encoded is removed at the
// next start.
TEST_F(RecorderFixture, RemoveLeftoverClip_RemovesTheWorkingFile)
{
    const auto clip = Runtime::StorageRoots::LocalFolder() / "Mimblet.mp4";
    std::filesystem::create_directories(clip.parent_path());
    std::ofstream(clip) << "ftyp without its index";

    Recorder::RemoveLeftoverClip();

    EXPECT_FALSE(std::filesystem::exists(clip));
    EXPECT_NO_THROW(Recorder::RemoveLeftoverClip()) << "nothing to remove";
}

// An export dropped while it waits for a cancelled run to end (the list closed, a new
// recording begun) never runs: it would take the new recording's frames as its clip.
TEST_F(RecorderFixture, ARequestDroppedWhileWaiting_NeverRuns_AndTheNewRecordingKeepsItsFrames)
{
    RecordClip(2, 0);
    std::promise<void> gate;
    auto released = gate.get_future().share();
    std::atomic<bool> blocked = false;
    component->onFrame = [&, released](int) {
        blocked = true;
        released.wait();
    };
    recorder->ProcessVideoInBackground();
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return blocked.load(); }));
    ASSERT_TRUE(recorder->CancelProcessing());
    recorder->ProcessVideoInBackground();
    const auto dropped = recorder->VideoFile();
    ASSERT_TRUE(dropped);

    recorder->ClearData();
    recorder->Start();
    engine->Play(7);
    engine->Play(8);
    gate.set_value();
    FinishRun();
    recorder->Stop();

    EXPECT_FALSE(AwaitFile(*dropped));
    EXPECT_EQ(component->Created(), 1);
    std::vector<uint8_t> pixels(FakeEngine::FrameBytes);
    std::vector<int> kept;
    for (const auto& frame : recorder->RecordedFrames()) {
        frame->GetFramePixelBuffer(pixels);
        kept.push_back(pixels[0]);
    }
    EXPECT_EQ(kept, (std::vector<int>{7, 8}));
}

// Whoever sees a failed result may export again at once: the failed request is no longer
// the current one by the time its result is seen. Watched from another thread over a few
// failing runs, since the moment between the two is short.
TEST_F(RecorderFixture, AFailedResult_IsNeverSeenWhileStillTheCurrentRequest)
{
    RecordClip(1, 0);
    component->onFrame = [](int) { throw Runtime::PlatformException(Runtime::HResults::Fail, "encoder failed"); };
    for (int run = 0; run < 30; ++run) {
        recorder->ProcessVideoInBackground();
        const auto file = recorder->VideoFile();
        ASSERT_TRUE(file);
        std::atomic<bool> stale = false;
        std::thread watcher([&] {
            while (!file->IsCompleted()) {
            }
            const auto current = recorder->VideoFile();
            stale = current && current->IsCompleted();
        });
        EXPECT_FALSE(AwaitFile(*file));
        watcher.join();
        FinishRun();
        ASSERT_FALSE(stale) << "run " << run << ": a new export would have been refused";
    }
}

TEST_F(RecorderFixture, ProcessVideoInBackground_TwiceWhilePending_StartsOneRun)
{
    RecordClip(2, 0);
    recorder->ProcessVideoInBackground();
    const auto first = recorder->VideoFile();
    recorder->ProcessVideoInBackground();
    ASSERT_TRUE(first);
    EXPECT_TRUE(AwaitFile(*first));
    FinishRun();
    EXPECT_EQ(component->Created(), 1);

    // The finished file stays the result for a later export.
    recorder->ProcessVideoInBackground();
    FinishRun();
    EXPECT_EQ(component->Created(), 1);
}

TEST_F(RecorderFixture, AComponentThatThrowsOnAFrame_GivesNoFile_ResetsTheFlags_AndCompletesOnce)
{
    RecordClip(3, 0);
    RunEvents events(*recorder);
    component->onFrame = [](int frame) {
        if (frame == 2)
            throw Runtime::PlatformException(Runtime::HResults::Fail, "encoder failed");
    };

    EXPECT_FALSE(Encode());
    FinishRun();

    EXPECT_FALSE(recorder->Processing());
    EXPECT_FALSE(recorder->VideoFile()) << "a failed result is not kept for the next export";
    EXPECT_EQ(events.completions, 1);
    const auto calls = component->Calls();
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const Call& c) { return c.Kind == "finalize"; }));

    // The next export gets a run of its own.
    component->onFrame = nullptr;
    EXPECT_TRUE(Encode());
    FinishRun();
    EXPECT_EQ(events.completions, 2);
}

// A frame with nothing to draw shows the picture before it again.
TEST_F(RecorderFixture, AFrameThatDrawsNothing_RepeatsThePictureBeforeIt)
{
    recorder->Start();
    engine->Play(1);
    auto empty = std::make_shared<Veltrix::Core::Animations::AnimationElement>();
    empty->SetIsRecordable(true);
    engine->FrameRendered(*engine, empty);
    engine->Play(3);
    engine->Play(4);
    recorder->Stop();

    ASSERT_TRUE(Encode());
    FinishRun();
    std::vector<int> shown;
    for (const auto& call : component->Calls())
        if (call.Kind == "frame")
            shown.push_back(call.FirstByte);
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 3, 4}));
}

TEST_F(RecorderFixture, AClipWithoutFrames_GivesNoFile)
{
    RecordClip(0, 0);
    RunEvents events(*recorder);
    EXPECT_FALSE(Encode());
    FinishRun();
    EXPECT_EQ(component->Created(), 0);
    EXPECT_EQ(events.completions, 1);
}

// The clip data is built once: the frames move into it and every later call gets the
// same frames and track.
TEST_F(RecorderFixture, ClipData_IsBuiltOnce)
{
    RecordClip(3, 300);
    ASSERT_TRUE(recorder->CanProcess());

    const auto first = recorder->GetPreviewVideoData();
    EXPECT_FALSE(recorder->CanProcess());
    const auto second = recorder->GetPreviewVideoData();

    ASSERT_TRUE(first.VideoFrames && second.VideoFrames);
    EXPECT_EQ(*first.VideoFrames, *second.VideoFrames);
    EXPECT_EQ(first.AudioData, second.AudioData);
    EXPECT_EQ(first.AudioData->SoundBuffer().size(), 28800u);
    EXPECT_EQ(first.AudioData->SampleRate(), 48000);
    EXPECT_EQ(first.AudioData->ChannelCount(), 1);

    recorder->ClearData();
    EXPECT_FALSE(recorder->GetPreviewVideoData().VideoFrames);
}

TEST_F(RecorderFixture, ClosingFrame_IsTheConfiguredAnimationsFirstFrame_ElseThePicture)
{
    RecordClip(1, 0);
    engine->descriptions["padding"] = std::make_shared<Veltrix::Core::Animations::VideoAnimationDescription>("padding", 42, 3);
    Veltrix::Core::AppConfiguration::SetVideoEndFrameName("padding");
    UseClosingPicture(FakeEngine::Width, FakeEngine::Height, QColor(9, 9, 9));

    auto data = recorder->GetEncodingVideoData();
    ASSERT_EQ(data.VideoFrames->size(), 2u);
    std::vector<uint8_t> pixels(FakeEngine::FrameBytes);
    data.VideoFrames->back()->GetFramePixelBuffer(pixels);
    EXPECT_EQ(pixels[0], 42);
    EXPECT_EQ(data.VideoFrames->back()->DurationInMiliseconds(), 3000);

    Veltrix::Core::AppConfiguration::SetVideoEndFrameName("unknown");
    data = recorder->GetEncodingVideoData();
    data.VideoFrames->back()->GetFramePixelBuffer(pixels);
    EXPECT_EQ(pixels[0], 9);

    Veltrix::Core::AppConfiguration::SetVideoEndImageUri("");
    EXPECT_EQ(recorder->GetEncodingVideoData().VideoFrames->size(), 1u);
}

// A closing picture of another size is scaled to the clip's: copied as it is, its rows
// would land at the wrong stride and shear the last frame.
TEST(ImageFrameInfo, APictureOfAnotherSize_IsScaledToTheClip)
{
    QImage picture(2, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int x = 0; x < 2; ++x)
        picture.setPixelColor(x, 2, Qt::blue);

    const auto frame = ImageFrameInfo::FromBitmapImage(picture, 4, 6, 3000);
    std::vector<uint8_t> pixels(4 * 6 * 4, 0x55);
    frame->GetFramePixelBuffer(pixels);

    ASSERT_EQ(frame->PixelData().size(), pixels.size());
    auto pixel = [&](int x, int y) { return QColor(pixels[(y * 4 + x) * 4 + 2], pixels[(y * 4 + x) * 4 + 1], pixels[(y * 4 + x) * 4]); };
    EXPECT_EQ(pixel(0, 0), QColor(Qt::red));
    EXPECT_EQ(pixel(3, 0), QColor(Qt::red));
    EXPECT_EQ(pixel(0, 5), QColor(Qt::blue));
    EXPECT_EQ(pixel(3, 5), QColor(Qt::blue));
    EXPECT_EQ(frame->DurationInMiliseconds(), 3000);
}
