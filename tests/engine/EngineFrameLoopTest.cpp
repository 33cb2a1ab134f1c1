#include "engine/Animations/AnimationBase.h"
#include "engine/Animations/Effect.h"
#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/Libvpx/VP8Decoder.h"
#include "engine/Sound/Listener.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/Exceptions.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/components/support/TestVideo.h"
#include "tests/engine/EngineImplTestAccess.h"
#include "tests/engine/IdlingState.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using Veltrix::Core::Engine;
using Veltrix::Core::EngineImpl;
using Veltrix::Core::IEngine;
using Veltrix::Core::Animations::AnimationBase;
using Veltrix::Core::Animations::AnimationPriority;
using Veltrix::WinUtils::Log::FileLogger;
namespace fs = std::filesystem;

namespace {

using Veltrix::Core::EngineImplTestAccess;

// An animation of `frames` frames of stream frames 0, 1, ...; each Kind is a class of its own.
template <int Kind>
class Clip : public AnimationBase {
public:
    explicit Clip(int frames, int32_t priority = AnimationPriority::NORMAL) : AnimationBase("clip")
    {
        Priority = priority;
        for (int i = 0; i < frames; ++i)
            animationElements.emplace_back("clip", i);
        Refuse.connect([this](AnimationBase&) { ++refused; });
        Entry.connect([this](AnimationBase&) { ++entered; });
        Finished.connect([this](AnimationBase&) { ++finished; });
        Exit.connect([this](AnimationBase&) { ++exited; });
    }

    void OnCycle(int32_t frame) override
    {
        if (throwOnCycle)
            throw std::runtime_error("cycle failed");
        AnimationBase::OnCycle(frame);
    }

    std::atomic<int> refused = 0;
    int entered = 0;
    int finished = 0;
    int exited = 0;
    bool throwOnCycle = false;
};

using ClipA = Clip<1>;
using ClipB = Clip<2>;

class IdleState : public Veltrix::Core::Gamelogic::State {
public:
    std::shared_ptr<Veltrix::Core::Gamelogic::State> OnAction(int32_t) override { return shared_from_this(); }
    std::shared_ptr<AnimationBase> NewIdleAnimation() override { return idle; }
    std::shared_ptr<AnimationBase> idle = std::make_shared<ClipB>(3, AnimationPriority::IDLE);
};

// The stream frame the event's element shows.
int32_t FrameOf(const IEngine::ElementPtr& element) { return element->Bitmaps().front().FrameIndex; }

} // namespace

// An engine that is not set up (no video: nothing is drawn, everything else runs) on a
// virtual clock; the test fires the frame timer by hand.
class EngineFrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousClock = Runtime::Clock::SetCurrent(clock);
        NewEngine();
    }

    void TearDown() override
    {
        engine->Stop();
        // Let a tick waiting out its slot finish.
        clock->Advance(200ms);
        Engine::SetInstance(nullptr);
        Veltrix::Core::Gamelogic::StateManager::Instance().Reset();
        Runtime::Clock::SetCurrent(previousClock);
    }

    void NewEngine()
    {
        if (engine)
            engine->Stop();
        engine = std::make_shared<EngineImpl>(decoder);
        Engine::SetInstance(engine);
        increased.clear();
        skipped = rendered = 0;
        engine->FrameIncreased.connect([this](IEngine&, const IEngine::ElementPtr& e) { increased.push_back(FrameOf(e)); });
        engine->FrameSkipped.connect([this](IEngine&, const IEngine::ElementPtr&) { ++skipped; });
        engine->FrameRendered.connect([this](IEngine&, const IEngine::ElementPtr&) { ++rendered; });
    }

    QCoro::Task<> Tick() { return EngineImplTestAccess::Tick(*engine); }

    // Moves the clock by `after`, then runs one tick to its end.
    void TickAfter(std::chrono::milliseconds after)
    {
        clock->Advance(after);
        auto tick = Tick();
        for (int i = 0; i < 100 && !tick.isReady(); ++i)
            clock->Advance(1ms);
        ASSERT_TRUE(tick.isReady());
    }

    std::shared_ptr<Runtime::VirtualClock> clock = std::make_shared<Runtime::VirtualClock>();
    std::shared_ptr<Runtime::Clock> previousClock;
    Libvpx::VP8Decoder decoder;
    std::shared_ptr<EngineImpl> engine;
    std::vector<int32_t> increased;
    int skipped = 0;
    int rendered = 0;
};

TEST_F(EngineFrameLoopTest, Tick_DueFramesFromTheTimeSinceTheLastFrame)
{
    struct Case {
        std::chrono::milliseconds After;
        std::vector<int32_t> Increased;   // stream frames played
        int Skipped;
        int Rendered;
        std::chrono::milliseconds Wait;   // the end-of-slot wait (0: none)
        double LastLoopTime;
    };
    const Case cases[] = {
        {100ms, {0}, 0, 1, 0ms, 0.1},            // on time: one frame drawn
        {250ms, {0, 1, 2}, 2, 1, 49ms, 0.3},     // three due: two skipped, the last drawn
        {600ms, {0}, 0, 1, 0ms, 0.6},            // six due after a stall: one, the clock still moves 0.6 s
        {10ms, {0}, 0, 1, 89ms, 0.1},            // early in the slot: the rest is waited out
        {0ms, {}, 0, 0, 0ms, 0.0},               // nothing due
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.After.count());
        NewEngine();
        engine->Start();
        auto clip = std::make_shared<ClipA>(20);
        ASSERT_TRUE(engine->PlayAnimation(clip, false));

        // When the timer fires After past the engine's last frame time
        clock->Advance(c.After);
        auto tick = Tick();

        // Then the due frames played, and the tick holds the slot for the wait
        EXPECT_EQ(increased, c.Increased);
        EXPECT_EQ(skipped, c.Skipped);
        EXPECT_EQ(rendered, c.Rendered);
        EXPECT_EQ(clip->CurrentFrame(), static_cast<int32_t>(c.Increased.size()));
        if (c.Wait > 0ms) {
            EXPECT_FALSE(tick.isReady());
            clock->Advance(c.Wait - 1ms);
            EXPECT_FALSE(tick.isReady());
            clock->Advance(2ms);
        }
        EXPECT_TRUE(tick.isReady());
        EXPECT_NEAR(EngineImplTestAccess::LastLoopTime(*engine), c.LastLoopTime, 1e-9);
        EXPECT_EQ(engine->RenderProgress(), c.Increased.empty() ? 1 : 15);
    }
}

TEST_F(EngineFrameLoopTest, Ticks_OneRunsOneWaitsTheRestReturnAtOnce)
{
    // Given a tick waiting out its slot
    engine->Start();
    ASSERT_TRUE(engine->PlayAnimation(std::make_shared<ClipA>(20), false));
    clock->Advance(10ms);
    auto running = Tick();
    ASSERT_FALSE(running.isReady());

    // When the timer fires twice more during the wait
    auto waiting = Tick();
    auto dropped = Tick();

    // Then the second waits for the slot and the third returns at once
    EXPECT_FALSE(waiting.isReady());
    EXPECT_TRUE(dropped.isReady());
    // And once the slot ends the waiting tick runs: it finds the next frame not yet due,
    // which the first firing after the slot's end plays
    clock->Advance(90ms);
    EXPECT_TRUE(running.isReady());
    EXPECT_TRUE(waiting.isReady());
    EXPECT_EQ(increased, (std::vector<int32_t>{0}));
    TickAfter(1ms);
    EXPECT_EQ(increased, (std::vector<int32_t>{0, 1}));
}

TEST_F(EngineFrameLoopTest, PlayAnimation_AgainstTheWaitingRequest_EqualReplacesLowerIsRefused)
{
    engine->Start();
    auto first = std::make_shared<ClipA>(5);
    auto equal = std::make_shared<ClipB>(5);
    auto lower = std::make_shared<ClipA>(5, AnimationPriority::LOW);

    EXPECT_TRUE(engine->PlayAnimation(first, false));
    EXPECT_TRUE(engine->PlayAnimation(equal, false));
    EXPECT_FALSE(engine->PlayAnimation(lower, false));

    EXPECT_EQ(first->refused, 1);
    EXPECT_EQ(equal->refused, 0);
    EXPECT_EQ(lower->refused, 1);
    TickAfter(100ms);
    EXPECT_EQ(engine->CurrentAnimation(), equal);
    EXPECT_EQ(first->entered, 0);
}

TEST_F(EngineFrameLoopTest, PlayAnimation_AgainstTheCurrentOne_PriorityAndInterruptionBorder)
{
    // Given a current animation that has played one frame (its interruption border is 2)
    engine->Start();
    auto current = std::make_shared<ClipA>(10, AnimationPriority::NORMAL);
    ASSERT_TRUE(engine->PlayAnimation(current, false));
    TickAfter(100ms);
    ASSERT_EQ(engine->CurrentAnimation(), current);

    // Then a lower priority and the same class are refused, another class of equal priority is not
    auto lower = std::make_shared<ClipB>(5, AnimationPriority::LOW);
    auto sameClass = std::make_shared<ClipA>(5);
    EXPECT_FALSE(engine->PlayAnimation(lower, false));
    EXPECT_FALSE(engine->PlayAnimation(sameClass, false));
    EXPECT_EQ(lower->refused, 1);
    EXPECT_EQ(sameClass->refused, 1);

    // And once two frames have played the same class may replace it
    TickAfter(100ms);
    auto again = std::make_shared<ClipA>(5);
    EXPECT_TRUE(engine->PlayAnimation(again, false));
    TickAfter(100ms);
    EXPECT_EQ(engine->CurrentAnimation(), again);
    EXPECT_EQ(current->exited, 1);
    EXPECT_EQ(current->finished, 0);
}

TEST_F(EngineFrameLoopTest, PlayAnimation_WhileStopped_RefusedWithoutOnRefuse)
{
    auto clip = std::make_shared<ClipA>(5);
    EXPECT_FALSE(engine->PlayAnimation(clip, false));
    EXPECT_FALSE(engine->PlayAnimation(clip, true));
    EXPECT_FALSE(engine->PlayAnimation(nullptr, false));
    EXPECT_EQ(clip->refused, 0);
    // And a stopped engine's ticks do nothing
    TickAfter(100ms);
    EXPECT_TRUE(increased.empty());
}

TEST_F(EngineFrameLoopTest, Tick_AnimationWithoutFrames_FinishesWithoutAFrame)
{
    engine->Start();
    auto empty = std::make_shared<ClipA>(0);
    ASSERT_TRUE(engine->PlayAnimation(empty, false));

    TickAfter(100ms);

    EXPECT_EQ(empty->entered, 1);
    EXPECT_EQ(empty->finished, 1);
    EXPECT_EQ(empty->exited, 1);
    EXPECT_TRUE(increased.empty());
    EXPECT_EQ(rendered, 0);
    EXPECT_EQ(engine->CurrentAnimation(), nullptr);
}

TEST_F(EngineFrameLoopTest, Tick_NothingPlaying_TheCurrentStatesIdleAnimationStarts)
{
    auto state = std::make_shared<IdleState>();
    Veltrix::Core::Gamelogic::StateManager::Instance().SetCurrentState(state);
    engine->Start();

    TickAfter(100ms);

    EXPECT_EQ(engine->CurrentAnimation(), state->idle);
    EXPECT_EQ(increased, (std::vector<int32_t>{0}));
}

TEST_F(EngineFrameLoopTest, Tick_LastFramePlayed_FinishesAndDropsTheRestOfTheDueFrames)
{
    engine->Start();
    auto clip = std::make_shared<ClipA>(2);
    ASSERT_TRUE(engine->PlayAnimation(clip, false));

    // Three frames due, two to play: both are skipped ahead of the third, which never comes
    TickAfter(250ms);

    EXPECT_EQ(increased, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(skipped, 2);
    EXPECT_EQ(rendered, 0);
    EXPECT_EQ(clip->finished, 1);
    EXPECT_EQ(clip->exited, 1);
    EXPECT_EQ(engine->CurrentAnimation(), nullptr);
    EXPECT_EQ(engine->LastRenderedElement(), nullptr);
}

TEST_F(EngineFrameLoopTest, Tick_EndedOrJumpingAnimation)
{
    engine->Start();
    auto clip = std::make_shared<ClipA>(10);
    ASSERT_TRUE(engine->PlayAnimation(clip, false));
    TickAfter(100ms);

    // A jump is taken before the next frame
    clip->JumpToFrame(7, false);
    TickAfter(100ms);
    EXPECT_EQ(increased, (std::vector<int32_t>{0, 7}));

    // An ended animation exits on the next tick without finishing
    EXPECT_TRUE(engine->EndAnimation(clip));
    EXPECT_FALSE(engine->EndAnimation(std::make_shared<ClipB>(1)));
    TickAfter(100ms);
    EXPECT_EQ(clip->exited, 1);
    EXPECT_EQ(clip->finished, 0);
    EXPECT_EQ(engine->CurrentAnimation(), nullptr);
    EXPECT_EQ(increased.size(), 2u);
}

TEST_F(EngineFrameLoopTest, Tick_NoElementLeft_QuitsAndTheNextTickExitsIt)
{
    // Given an animation of three frames that has played its first
    engine->Start();
    auto clip = std::make_shared<ClipA>(3);
    ASSERT_TRUE(engine->PlayAnimation(clip, false));
    TickAfter(100ms);

    // When a jump leaves it no element to show
    clip->JumpToFrame(5, false);
    TickAfter(100ms);

    // Then it quits: nothing plays, the rest of the tick is skipped, and it stays current
    // until the next tick
    EXPECT_TRUE(clip->HasQuit);
    EXPECT_EQ(engine->RenderProgress(), 4);
    EXPECT_EQ(increased, (std::vector<int32_t>{0}));
    EXPECT_EQ(engine->CurrentAnimation(), clip);
    EXPECT_EQ(clip->exited, 0);
    // And the next tick exits it, unfinished, without playing a frame
    TickAfter(100ms);
    EXPECT_EQ(clip->exited, 1);
    EXPECT_EQ(clip->finished, 0);
    EXPECT_EQ(engine->CurrentAnimation(), nullptr);
    EXPECT_EQ(increased, (std::vector<int32_t>{0}));
}

TEST_F(EngineFrameLoopTest, Tick_AuxiliaryAnimation_EntersLaysItsFramesOverAndLeavesAfterItsLast)
{
    // Given a main animation and an auxiliary one of two frames
    engine->Start();
    auto main = std::make_shared<ClipA>(10);
    auto aux = std::make_shared<ClipB>(2);
    ASSERT_TRUE(engine->PlayAnimation(main, false));
    ASSERT_TRUE(engine->PlayAnimation(aux, true));
    EXPECT_FALSE(engine->PlayAnimation(aux, true));
    std::vector<size_t> bitmapsPerFrame;
    engine->FrameIncreased.connect(
        [&](IEngine&, const IEngine::ElementPtr& e) { bitmapsPerFrame.push_back(e->Bitmaps().size()); });

    // When three frames play one by one
    for (int i = 0; i < 3; ++i)
        TickAfter(100ms);

    // Then the auxiliary frames joined the first two, and it finished and left
    EXPECT_EQ(bitmapsPerFrame, (std::vector<size_t>{2, 2, 1}));
    EXPECT_EQ(aux->entered, 1);
    EXPECT_EQ(aux->finished, 1);
    EXPECT_GE(aux->exited, 1);
    EXPECT_FALSE(engine->EndAnimation(aux));
    EXPECT_TRUE(engine->PlayAnimation(aux, true));
}

TEST_F(EngineFrameLoopTest, Tick_HookThrows_TheTickIsDroppedAndTheNextRuns)
{
    engine->Start();
    auto clip = std::make_shared<ClipA>(10);
    clip->throwOnCycle = true;
    ASSERT_TRUE(engine->PlayAnimation(clip, false));

    TickAfter(100ms);
    EXPECT_EQ(engine->RenderProgress(), 7);

    clip->throwOnCycle = false;
    TickAfter(100ms);
    EXPECT_EQ(engine->RenderProgress(), 15);
    EXPECT_EQ(increased, (std::vector<int32_t>{0, 0}));
}

TEST_F(EngineFrameLoopTest, Stop_ExitsEverythingAndForgetsRequests_StartPlaysAgain)
{
    engine->Start();
    auto main = std::make_shared<ClipA>(10);
    auto aux = std::make_shared<ClipB>(10);
    ASSERT_TRUE(engine->PlayAnimation(main, false));
    ASSERT_TRUE(engine->PlayAnimation(aux, true));
    TickAfter(100ms);
    auto request = std::make_shared<ClipB>(10, AnimationPriority::HIGH);
    ASSERT_TRUE(engine->PlayAnimation(request, false));

    engine->Stop();

    EXPECT_EQ(main->exited, 1);
    EXPECT_EQ(aux->exited, 1);
    EXPECT_EQ(engine->StoppedAnimation(), main);
    EXPECT_EQ(engine->CurrentAnimation(), nullptr);
    engine->Start();
    TickAfter(100ms);
    EXPECT_EQ(request->entered, 0);
    EXPECT_EQ(increased.size(), 1u);
}

TEST_F(EngineFrameLoopTest, PlayAnimation_FromManyThreadsWhileTicking_EveryRequestAnsweredOnceInOrder)
{
    // Given a running engine
    engine->Start();
    ASSERT_TRUE(engine->PlayAnimation(std::make_shared<ClipA>(1000), false));
    TickAfter(100ms);
    struct Request {
        std::shared_ptr<ClipB> Clip;
        bool Accepted = false;
    };
    constexpr int Threads = 4;
    constexpr int PerThread = 200;
    std::vector<std::vector<Request>> requests(Threads);
    // (thread, request) of each animation that became current, in the order they entered (UI thread)
    std::vector<std::pair<int, int>> entries;
    std::atomic<bool> go = false;

    // When four threads request animations of rising priority while ticks run
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            while (!go) {
            }
            for (int i = 0; i < PerThread; ++i) {
                auto clip = std::make_shared<ClipB>(3, AnimationPriority::NORMAL + t);
                clip->Entry.connect([&entries, t, i](AnimationBase&) { entries.emplace_back(t, i); });
                const bool accepted = engine->PlayAnimation(clip, false);
                if (accepted && i % 50 == 0)
                    engine->EndAnimation(clip);
                requests[static_cast<size_t>(t)].push_back({clip, accepted});
                (void)engine->ShouldKillListener();
                (void)engine->Rand(0, 9);
            }
        });
    }
    go = true;
    for (int i = 0; i < 20; ++i)
        TickAfter(100ms);
    for (auto& thread : threads)
        thread.join();
    TickAfter(100ms);

    // Then every request was answered exactly once: refused (at once, or later when a
    // request of equal or higher priority replaced it while it waited) or played
    for (int t = 0; t < Threads; ++t) {
        ASSERT_EQ(requests[static_cast<size_t>(t)].size(), static_cast<size_t>(PerThread));
        for (int i = 0; i < PerThread; ++i) {
            const auto& request = requests[static_cast<size_t>(t)][static_cast<size_t>(i)];
            SCOPED_TRACE(testing::Message() << "thread " << t << " request " << i);
            EXPECT_EQ(request.Clip->refused + request.Clip->entered, 1);
            if (!request.Accepted) {
                EXPECT_EQ(request.Clip->entered, 0);
            }
        }
    }
    // And each thread's requests that played did so in the order the thread made them
    // (a later request replaces a waiting earlier one of its thread, never the reverse)
    ASSERT_FALSE(entries.empty());
    for (int t = 0; t < Threads; ++t) {
        std::vector<int> played;
        for (const auto& [thread, request] : entries) {
            if (thread == t)
                played.push_back(request);
        }
        EXPECT_TRUE(std::is_sorted(played.begin(), played.end())) << "thread " << t;
        EXPECT_EQ(std::adjacent_find(played.begin(), played.end()), played.end()) << "thread " << t;
    }
}

// An engine set up from a package of its own (a video and an index the test writes),
// logging into a data folder of its own; the test fires the frame timer as the 1 ms
// timer would.
class EngineFailingTickTest : public EngineFrameLoopTest {
protected:
    void SetUp() override
    {
        EngineFrameLoopTest::SetUp();
        ASSERT_TRUE(root.isValid());
        Runtime::StorageRoots::SetPackageFolder(Root() / "package");
        Runtime::StorageRoots::SetAppDataFolder(Root() / "data");
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        FileLogger::Stop();
    }

    void TearDown() override
    {
        EngineFrameLoopTest::TearDown();
        FileLogger::Stop();
        Runtime::StorageRoots::SetPackageFolder({});
        Runtime::StorageRoots::SetAppDataFolder({});
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
    }

    fs::path Root() const { return fs::path(root.path().toStdString()); }

    // A new engine set up from `video` and `index`, idling in a state of the game, with an
    // empty log; what the set-up logged goes to `setupLog` when given.
    void StartEngine(const std::vector<uint8_t>& video, const std::string& index, std::string* setupLog = nullptr)
    {
        const auto assets = Root() / "package" / "Assets";
        fs::create_directories(assets);
        std::ofstream(assets / "animation.vp8", std::ios::binary)
            .write(reinterpret_cast<const char*>(video.data()), static_cast<std::streamsize>(video.size()));
        std::ofstream(assets / "index.txt") << index;
        NewEngine();
        engine->Setup("ms-appx:///Assets/index.txt", "ms-appx:///Assets/animation.vp8");
        EngineImplTestAccess::StopTimer(*engine);
        Veltrix::Core::Gamelogic::StateManager::Instance().SetCurrentState(std::make_shared<TestSupport::IdlingState>());
        if (setupLog)
            *setupLog = FileLogger::ReadLog();
        FileLogger::Clear();
        engine->Start();
    }

    // Fires the frame timer once a millisecond for `duration`.
    void RunTimer(std::chrono::milliseconds duration)
    {
        for (auto elapsed = 0ms; elapsed < duration; elapsed += 1ms) {
            clock->Advance(1ms);
            EngineImplTestAccess::FireTimer(*engine);
        }
    }

    // The log's lines about failed frame ticks.
    static std::vector<std::string> TickFailureLines()
    {
        std::vector<std::string> lines;
        std::istringstream log(FileLogger::ReadLog());
        for (std::string line; std::getline(log, line);) {
            if (line.find("frame tick failed") != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }

    QTemporaryDir root;
};

TEST_F(EngineFailingTickTest, EveryTickFails_OneAttemptPerFrameSlotAndOneLogLineWithACount)
{
    struct Case {
        const char* Name;
        const char* Index;
        const char* Stage;
    };
    // The idle state plays "talk02_DC"; the video is one key frame's header, so no frame decodes.
    const Case cases[] = {
        {"video whose frames do not decode", "talk02_DC:3\n", "stage 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Given a running engine whose every tick fails
        StartEngine(ComponentsTest::KeyFrameHeaderOnlyVideo(64, 96), c.Index);
        ASSERT_EQ(engine->VideoWidth(), 64);

        // When the timer fires for 1.5 s
        RunTimer(1500ms);

        // Then the failure is logged once, at the stage it happened
        auto lines = TickFailureLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("A frame tick failed at " + std::string(c.Stage)), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("ERROR"), std::string::npos) << lines[0];

        // And once the engine stops, one more line counts the repeats: one attempt per
        // 100 ms slot (the first at the first firing), not one per firing
        engine->Stop();
        lines = TickFailureLines();
        ASSERT_EQ(lines.size(), 2u);
        const std::string counted = "failed the same way ";
        const auto at = lines[1].find(counted);
        ASSERT_NE(at, std::string::npos) << lines[1];
        EXPECT_NE(lines[1].find(c.Stage), std::string::npos) << lines[1];
        const int attempts = 1 + std::stoi(lines[1].substr(at + counted.size()));
        EXPECT_GE(attempts, 15);
        EXPECT_LE(attempts, 16);
        // And each failed tick played its one due frame: the animation kept the frame rhythm
        if (std::string(c.Stage) == "stage 10") {
            EXPECT_EQ(increased.size(), static_cast<size_t>(attempts));
            EXPECT_EQ(rendered, 0);
        }
        clock->Advance(200ms);
    }
}

// A damaged index that lacks the idle animation: the first frame of the video's first
// animation stands in, the missing name is logged once, and every tick plays and draws.
TEST_F(EngineFailingTickTest, IndexWithoutTheIdleAnimation_AStandInFramePlaysAndTheNameIsLoggedOnce)
{
    StartEngine(ComponentsTest::EncodeVideo({{"pokeHead", 2}, {"talk01", 3}}), "pokeHead:2\ntalk01:3\n");

    RunTimer(3000ms);

    EXPECT_TRUE(TickFailureLines().empty()) << FileLogger::ReadLog();
    const std::string log = FileLogger::ReadLog();
    const std::string missing = "The animation index has no \"talk02_DC\": the first frame of \"pokeHead\" stands in for it";
    const auto first = log.find(missing);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(missing, first + 1), std::string::npos) << "logged once, though the idle animation was made again";
    // The idle animation holds its frame 15 ticks, then the state's idle action makes the next.
    EXPECT_GE(increased.size(), 25u);
    EXPECT_TRUE(std::all_of(increased.begin(), increased.end(), [](int32_t frame) { return frame == 0; }));
    EXPECT_GT(rendered, 0);
}

// An animation the index lacks stands in with one frame and without sounds: the sounds and
// effects its code puts on later frames are dropped, not failed (a failure there fails the
// tick that makes the animation, which then never plays).
TEST_F(EngineFailingTickTest, StandInForAnAnimationWithSounds_TakesItsSoundsAndEffectsWithoutFailing)
{
    StartEngine(ComponentsTest::EncodeVideo({{"pokeHead", 2}, {"talk01", 3}}), "pokeHead:2\ntalk01:3\n");
    Veltrix::Core::Animations::AnimationBase yawn("yawn");
    yawn.AddImagesFromAnimation("yawn");
    ASSERT_EQ(yawn.FrameCount(), 1);

    EXPECT_NO_THROW(yawn.SetSound("yawn_F-01.wav", 1));
    EXPECT_NO_THROW(yawn.SetEffect(std::make_shared<Veltrix::Core::Animations::Effect>(), 3));
    EXPECT_EQ(yawn.SoundOffset(), -1);
    // An animation the index has still refuses a frame it lacks.
    Veltrix::Core::Animations::AnimationBase poke("pokeHead");
    poke.AddImagesFromAnimation("pokeHead");
    EXPECT_THROW(poke.SetSound("a.wav", 2), Runtime::ArgumentOutOfRangeException);
}

// An index that lists no animation (emptied, or damaged from its first line): the video's
// first frame stands in for every animation, so that the character is drawn and the game
// (whose start waits for the first frame) goes on. The index is named once, at the set-up;
// no missing name and no failed tick is logged after it. One engine and decoder per case,
// as the app has them.
struct AnimationlessIndex {
    const char* name;
    std::string index;
    std::string line;
};

class IndexWithoutAnyAnimationTest : public EngineFailingTickTest,
                                     public ::testing::WithParamInterface<AnimationlessIndex> {};

TEST_P(IndexWithoutAnyAnimationTest, TheVideosFirstFrameStandsInAndIsLoggedOnce)
{
    std::string setupLog;
    StartEngine(ComponentsTest::EncodeVideo({{"pokeHead", 2}, {"talk01", 3}}), GetParam().index, &setupLog);

    RunTimer(2000ms);

    EXPECT_NE(setupLog.find(GetParam().line), std::string::npos) << setupLog;
    const std::string log = FileLogger::ReadLog();
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_GE(increased.size(), 15u);
    EXPECT_TRUE(std::all_of(increased.begin(), increased.end(), [](int32_t frame) { return frame == 0; }));
    EXPECT_GT(rendered, 0);
}

const std::string ListsNoAnimation = "The animation index ms-appx:///Assets/index.txt lists no animation: the character "
                                     "stands still on the video's first frame";

INSTANTIATE_TEST_SUITE_P(
    Indexes, IndexWithoutAnyAnimationTest,
    ::testing::Values(AnimationlessIndex {"Empty", "", ListsNoAnimation},
                      AnimationlessIndex {"OnlyAnimationsOfNoFrames", "pokeHead:0\n\ntalk01:0\n", ListsNoAnimation},
                      AnimationlessIndex {"DamagedFromTheFirstLine", std::string("\x7f" "ELF\x02\x01\x01\0\0", 9),
                                          "Cannot read the animation index ms-appx:///Assets/index.txt; 0 animations "
                                          "read: the character stands still on the video's first frame"}),
    [](const ::testing::TestParamInfo<AnimationlessIndex>& info) { return std::string(info.param.name); });
