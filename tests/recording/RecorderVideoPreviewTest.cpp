#include "RecordingTestSupport.h"

#include "recording/XAML/RecorderVideoPreview.h"
#include "platform/Navigation/NavigationManager.h"
#include "recording/Recording/ImageFrameInfo.h"
#include "recording/Recording/VideoFrameInfo.h"

#include <optional>

using namespace RecordingTests;
using Veltrix::Core::Recording::IFrameInfo;
using Veltrix::Core::Recording::ImageFrameInfo;
using Veltrix::XAML::RecorderVideoPreview;
using namespace std::chrono_literals;

namespace {

std::vector<std::shared_ptr<IFrameInfo>> Frames(int count, int32_t milliseconds = 100)
{
    std::vector<std::shared_ptr<IFrameInfo>> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(std::make_shared<ImageFrameInfo>(std::vector<uint8_t>(4, static_cast<uint8_t>(i)), milliseconds));
    return frames;
}

// A sound whose position runs `lead` ahead of the clock and that stops at `end` (clock time).
class FakeSound final : public RecorderVideoPreview::ISound {
public:
    FakeSound(Runtime::Clock& clock, std::chrono::milliseconds lead, std::chrono::milliseconds end)
        : clock(clock), lead(lead), end(end) {}
    bool IsPlaying() const override { return clock.SteadyTime() < end; }
    double Position() const override
    {
        return std::chrono::duration<double>(clock.SteadyTime() + lead).count();
    }

private:
    Runtime::Clock& clock;
    std::chrono::milliseconds lead;
    std::chrono::milliseconds end;
};

struct Shown {
    size_t index;
    int64_t at;   // virtual milliseconds
    bool operator==(const Shown&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Shown& s) { return out << s.index << "@" << s.at; }
};

} // namespace

TEST(RecorderVideoPreview, GetNextFrameIndex_IsTheFirstFrameWhoseEarlierFramesLastAtLeastThePosition)
{
    const auto frames = Frames(3);
    const std::vector<std::pair<int64_t, int32_t>> table{{0, 0}, {1, 1}, {50, 1}, {100, 1}, {101, 2},
                                                          {150, 2}, {200, 2}, {201, 3}, {5000, 3}};
    for (const auto& [position, index] : table)
        EXPECT_EQ(RecorderVideoPreview::GetNextFrameIndex(position, frames), index) << position;
    EXPECT_EQ(RecorderVideoPreview::GetNextFrameIndex(10, {}), 0);
}

// Runs the loop in virtual time: each wait moves the clock on by what the loop asked for,
// then `afterWait` may look at the time or stop the playback.
struct VirtualPlayback {
    void Run(const std::vector<std::shared_ptr<IFrameInfo>>& frames, const RecorderVideoPreview::ISound* sound,
             const std::function<void()>& afterWait = nullptr)
    {
        RecorderVideoPreview::PlayFrames(
            frames, sound, clock, playing, [&](const IFrameInfo&, size_t index) { shown.push_back({index, Now()}); },
            [&](Runtime::Clock::Duration d) {
                waits.push_back(d);
                clock.Advance(d);
                if (afterWait)
                    afterWait();
            });
    }
    int64_t Now() const { return std::chrono::duration_cast<std::chrono::milliseconds>(clock.SteadyTime()).count(); }
    std::vector<size_t> Indexes() const
    {
        std::vector<size_t> indexes;
        for (const auto& s : shown)
            indexes.push_back(s.index);
        return indexes;
    }

    Runtime::VirtualClock clock;
    std::atomic<bool> playing = true;
    std::vector<Shown> shown;
    std::vector<Runtime::Clock::Duration> waits;
};

TEST(RecorderVideoPreview, WithoutSound_TheStopwatchTimesEveryFrame_AndTheLoopWaitsInsteadOfSpinning)
{
    VirtualPlayback playback;
    playback.Run(Frames(3), nullptr);

    EXPECT_EQ(playback.shown, (std::vector<Shown>{{0, 0}, {1, 1}, {2, 101}}));
    EXPECT_EQ(playback.Now(), 201);
    // One wait per frame change: the loop sleeps until the next frame is due.
    EXPECT_EQ(playback.waits, (std::vector<Runtime::Clock::Duration>{1ms, 100ms, 100ms}));
}

// The sound steers while it plays (here 30 ms ahead of the clock); once it has stopped, the
// stopwatch shows the remaining frames on time.
TEST(RecorderVideoPreview, ASoundShorterThanThePictures_HandsOverToTheStopwatch)
{
    VirtualPlayback playback;
    FakeSound sound(playback.clock, 30ms, 250ms);
    playback.Run(Frames(5), &sound);

    EXPECT_EQ(playback.shown, (std::vector<Shown>{{0, 0}, {1, 0}, {2, 71}, {3, 171}, {4, 301}}));
    EXPECT_EQ(playback.Now(), 401);
    EXPECT_EQ(playback.waits, (std::vector<Runtime::Clock::Duration>{71ms, 100ms, 100ms, 30ms, 100ms}));
}

// While the sound plays, the playback ends once the stopwatch passes the last frame's start.
TEST(RecorderVideoPreview, ASoundLongerThanThePictures_EndsWithThePictures)
{
    VirtualPlayback playback;
    FakeSound sound(playback.clock, 0ms, 10s);
    playback.Run(Frames(3), &sound);

    EXPECT_EQ(playback.Indexes(), (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(playback.Now(), 201);
}

TEST(RecorderVideoPreview, AStopDuringPlayback_EndsTheLoopAtItsNextPass)
{
    VirtualPlayback playback;
    playback.Run(Frames(5), nullptr, [&] {
        if (playback.Now() > 50)
            playback.playing = false;
    });

    EXPECT_EQ(playback.Indexes(), (std::vector<size_t>{0, 1}));
}

namespace {

// Records what the engine is asked to show.
class ShowingEngine : public FakeEngine {
public:
    void RenderFrame(const ElementPtr& element) override { shown.push_back(element->Bitmaps().front().FrameIndex); }
    void RenderVideoFrameFromByteArray(std::span<const uint8_t> pixels) override { shown.push_back(1000 + pixels[0]); }
    std::vector<int> shown;
};

// Plays the preview to its end on the pool, the clock moving 10 ms at each look; false
// when it did not end.
bool PlayInVirtualTime(RecorderVideoPreview& preview, const std::shared_ptr<Veltrix::Core::IEngine>& engine,
                       Runtime::VirtualClock& clock)
{
    auto playback = preview.PlayDefault(engine);
    return RuntimeTests::PumpUntil([&] {
        clock.Advance(10ms);
        return playback.isReady();
    });
}

} // namespace

// A whole playback on the pool in virtual time: the recorded frame is drawn by the engine
// from its element, the closing picture from its pixels, then Finished is raised once.
TEST(RecorderVideoPreview, PlayDefault_DrawsElementsAndPictures_ThenFinishes)
{
    RuntimeTests::ScopedVirtualClock clock;
    auto engine = std::make_shared<ShowingEngine>();
    Veltrix::Core::Animations::AnimationElement element("idle", 5);
    RecorderVideoPreview preview;
    preview.VideoData.VideoFrames = std::vector<std::shared_ptr<IFrameInfo>>{
        std::make_shared<Veltrix::Core::Recording::VideoFrameInfo>(element, 100),
        std::make_shared<ImageFrameInfo>(std::vector<uint8_t>(FakeEngine::FrameBytes, 9), 100),
        std::make_shared<ImageFrameInfo>(std::vector<uint8_t>(FakeEngine::FrameBytes, 9), 3000)};
    // An empty track plays no sound: the stopwatch times the clip.
    preview.VideoData.AudioData = std::make_shared<PlatformPCL::Sound::SoundData>(std::vector<uint8_t>{}, 1, 48000);
    int finished = 0;
    preview.Finished.connect([&] { ++finished; });

    EXPECT_TRUE(PlayInVirtualTime(preview, engine, *clock));

    EXPECT_EQ(engine->shown, (std::vector<int>{5, 1009, 1009}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(preview.IsPlaying());
    // Closing right after: the playback has ended, so Finished comes at once.
    auto close = preview.CloseButtonPressed();
    EXPECT_TRUE(close.isReady());
    EXPECT_EQ(finished, 2);
}

// With a track the sound plays (on OpenAL's null device here, in real time while the
// stopwatch runs on virtual time, so which frames show in between is not fixed) and the
// playback ends by itself.
TEST(RecorderVideoPreview, PlayDefault_WithATrack_PlaysItAndEnds)
{
    RuntimeTests::ScopedVirtualClock clock;
    auto engine = std::make_shared<ShowingEngine>();
    RecorderVideoPreview preview;
    preview.VideoData.VideoFrames = Frames(3);
    preview.VideoData.AudioData =
        std::make_shared<PlatformPCL::Sound::SoundData>(std::vector<uint8_t>(300 * 96, uint8_t{5}), 1, 48000);
    int finished = 0;
    preview.Finished.connect([&] { ++finished; });

    EXPECT_TRUE(PlayInVirtualTime(preview, engine, *clock));

    ASSERT_FALSE(engine->shown.empty());
    EXPECT_EQ(engine->shown.front(), 1000);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(preview.IsPlaying());
}

TEST(RecorderVideoPreview, CloseDuringPlayback_StopsTheLoop_AndFinishesOnceItHasEnded)
{
    RuntimeTests::ScopedVirtualClock clock;
    auto engine = std::make_shared<ShowingEngine>();
    RecorderVideoPreview preview;
    preview.HideWhenCompleted = false;
    preview.VideoData.VideoFrames = Frames(100);
    int finished = 0;
    preview.Finished.connect([&] { ++finished; });

    auto playback = preview.PlayDefault(engine);
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return engine->shown.size() >= 1; }));
    auto close = preview.CloseButtonPressed();
    EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return close.isReady() && playback.isReady(); }));

    EXPECT_EQ(finished, 1);
    EXPECT_LT(engine->shown.size(), 100u);
}

namespace {

// A playback of 100 frames on the pool that has shown its first and waits for the next,
// the clock standing still.
struct WaitingPlayback {
    WaitingPlayback()
    {
        preview.HideWhenCompleted = false;
        preview.VideoData.VideoFrames = Frames(100);
        playback.emplace(preview.PlayDefault(engine));
        waiting = RuntimeTests::PumpUntil([this] { return engine->shown.size() == 1 && clock->PendingTimers() == 1; });
    }

    RuntimeTests::ScopedVirtualClock clock;
    std::shared_ptr<ShowingEngine> engine = std::make_shared<ShowingEngine>();
    RecorderVideoPreview preview;
    std::optional<QCoro::Task<>> playback;
    bool waiting = false;
};

} // namespace

// The app's closing stops a playback at once, without waiting for its next frame, and no
// playback starts after it.
TEST(RecorderVideoPreview, TheAppsClosing_StopsThePlaybackAtOnce_AndNoneStartsAfter)
{
    WaitingPlayback playing;
    ASSERT_TRUE(playing.waiting);

    Veltrix::Navigation::NavigationManager::ApplicationClosing();

    EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return playing.playback->isReady(); }));
    EXPECT_FALSE(playing.preview.IsPlaying());
    auto again = playing.preview.PlayDefault(playing.engine);
    EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return again.isReady(); }));
    EXPECT_EQ(playing.engine->shown.size(), 1u) << "a playback started after the closing";
    Veltrix::Navigation::NavigationManager::ApplicationClosing.Reset();
}

// A timer dropped unrun (the program's end drops every timer) ends the wait for the next
// frame as its running would: the loop looks again and waits anew, instead of for good.
TEST(RecorderVideoPreview, ADroppedTimer_EndsTheWaitForTheNextFrame)
{
    WaitingPlayback playing;
    ASSERT_TRUE(playing.waiting);

    playing.clock->DropTimers();

    EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return playing.clock->PendingTimers() == 1; }, 5s));
    playing.preview.Stop();
    EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return playing.playback->isReady(); }));
}

// As a popup: playing starts once it has faded in; hiding stops the playback, waits for
// it to end (the engine gets its canvas back) and forgets the clip.
TEST(RecorderVideoPreview, AsAPopup_PlaysOnceFadedIn_AndHidingWaitsForThePlaybackToEnd)
{
    RuntimeTests::ScopedVirtualClock clock;
    auto engine = std::make_shared<ShowingEngine>();
    Veltrix::Core::Engine::SetInstance(engine);
    auto preview = std::make_shared<RecorderVideoPreview>();
    preview->HideWhenCompleted = false;
    preview->VideoData.VideoFrames = Frames(100);
    int finished = 0;
    preview->Finished.connect([&] { ++finished; });

    auto shown = preview->ShowAsync();
    Runtime::RunPendingUiActions();
    EXPECT_FALSE(preview->IsPlaying()) << "playing waits for the fade";
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] {
        clock->Advance(10ms);
        return shown.isReady();
    }));
    EXPECT_GE(clock->SteadyTime(), std::chrono::milliseconds(RecorderVideoPreview::FadeMilliseconds));
    EXPECT_TRUE(preview->IsPlaying());
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return engine->shown.size() >= 1; }));

    auto hidden = preview->HideAsync();
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] {
        clock->Advance(10ms);
        return hidden.isReady();
    }));
    EXPECT_FALSE(preview->IsPlaying());
    EXPECT_LT(engine->shown.size(), 100u);
    EXPECT_FALSE(preview->VideoData.VideoFrames);
    EXPECT_EQ(finished, 0);
    Veltrix::Core::Engine::SetInstance(nullptr);
}
