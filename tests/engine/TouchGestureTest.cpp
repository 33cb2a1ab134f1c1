#include "engine/Gamelogic/State.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/TouchZones/DefaultTouchZoneListener.h"
#include "engine/TouchZones/SlideGesture.h"
#include "engine/TouchZones/TouchZone.h"
#include "engine/TouchZones/TouchZoneManager.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/UiThread.h"
#include "runtime/threading/UnhandledException.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using namespace Veltrix::Core::TouchZones;
using Veltrix::Core::Gamelogic::State;
using Veltrix::Core::Gamelogic::StateManager;
using PlatformPCL::Display::Rectangle;
using Veltrix::WinUtils::Log::FileLogger;

namespace {

constexpr int32_t UnknownAction = 99;

// A game state that writes down each action with the virtual time it arrived at; the
// unknown action has no answer, so firing it fails as it does in the game.
class RecordingState : public State {
public:
    explicit RecordingState(const Runtime::Clock& clock) : clock(clock) {}

    std::shared_ptr<State> OnAction(int32_t action) override
    {
        if (action == UnknownAction)
            return nullptr;
        actions.emplace_back(action, clock.SteadyMs());
        return shared_from_this();
    }
    std::shared_ptr<Veltrix::Core::Animations::AnimationBase> NewIdleAnimation() override { return nullptr; }

    std::vector<std::pair<int32_t, int64_t>> actions;   // (action, ms)

private:
    const Runtime::Clock& clock;
};

// One step of a pointer script: a pointer event at a point, or a wait.
struct Step {
    enum Kind { Down, Move, Up, Wait } kind;
    int x = 0;   // the wait in milliseconds for Wait
    int y = 0;
    int pointer = 1;
};

// The zones of one scene over a recording game state, in virtual time.
struct TouchRig {
    explicit TouchRig(const Runtime::Clock& clock) : state(std::make_shared<RecordingState>(clock))
    {
        states.ChangeState(state);
        manager.Listener()->StartDispatchingTouches();
        Runtime::RunPendingUiActions();   // the listener subscribes on the UI thread
    }

    std::shared_ptr<RecordingState> state;
    StateManager states;
    TouchZoneManager manager{states, nullptr};
};

class TouchGestureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousClock = Runtime::Clock::Current();
        previousHandler = Runtime::SetUnhandledExceptionHandler([this](std::exception_ptr) { ++unhandled; });
        Reset();
    }
    void TearDown() override
    {
        rig.reset();
        Runtime::SetUnhandledExceptionHandler(previousHandler);
        Runtime::Clock::SetCurrent(previousClock);
    }

    // A new scene without zones, with virtual time back at zero.
    void Reset()
    {
        rig.reset();
        clock = std::make_shared<Runtime::VirtualClock>();
        Runtime::Clock::SetCurrent(clock);
        rig = std::make_unique<TouchRig>(*clock);
    }

    TouchZoneManager& Manager() { return rig->manager; }
    DefaultTouchZoneListener& Listener() { return *rig->manager.Listener(); }

    std::shared_ptr<TouchZone> AddZone(Rectangle bounds)
    {
        auto zone = std::make_shared<TouchZone>();
        Manager().AddTouchZone(zone, bounds);
        return zone;
    }

    void Touch(int pointer, TouchAction action, int x, int y)
    {
        Listener().ProcessTouches({Listener().BuildTouchPoint(pointer, action, {x, y})});
    }

    void Run(const std::vector<Step>& steps)
    {
        for (const auto& step : steps) {
            switch (step.kind) {
            case Step::Down: Touch(step.pointer, TouchAction::Down, step.x, step.y); break;
            case Step::Move: Touch(step.pointer, TouchAction::Move, step.x, step.y); break;
            case Step::Up: Touch(step.pointer, TouchAction::Up, step.x, step.y); break;
            case Step::Wait: clock->Advance(std::chrono::milliseconds(step.x)); break;
            }
        }
    }

    const std::vector<std::pair<int32_t, int64_t>>& Fired() const { return rig->state->actions; }
    std::vector<int32_t> Actions() const
    {
        std::vector<int32_t> ids;
        for (const auto& [action, at] : Fired())
            ids.push_back(action);
        return ids;
    }

    std::shared_ptr<Runtime::VirtualClock> clock;
    std::shared_ptr<Runtime::Clock> previousClock;
    Runtime::UnhandledExceptionHandler previousHandler;
    int unhandled = 0;
    std::unique_ptr<TouchRig> rig;
};

Step Down(int x, int y, int pointer = 1) { return {Step::Down, x, y, pointer}; }
Step Move(int x, int y, int pointer = 1) { return {Step::Move, x, y, pointer}; }
Step Up(int x, int y, int pointer = 1) { return {Step::Up, x, y, pointer}; }
Step Wait(int ms) { return {Step::Wait, ms}; }

struct ClickCase {
    std::string name;
    std::vector<Step> steps;
    std::vector<std::pair<int32_t, int64_t>> expected;   // (action, ms)
};

} // namespace

TEST_F(TouchGestureTest, ClickFiresOnQuickReleaseOrAfterAHoldAndNeverAfterAMove)
{
    const std::vector<ClickCase> cases = {
        {"tap lifted within the window clicks on release", {Down(50, 50), Wait(150), Up(52, 50)}, {{1, 150}}},
        {"held still clicks 200 ms after going down, once", {Down(50, 50), Wait(100), Move(55, 50), Wait(400), Up(55, 50)},
         {{1, 200}}},
        {"15 pixels away is still a click", {Down(50, 50), Move(59, 62), Wait(50), Up(59, 62)}, {{1, 50}}},
        {"a move past 15 pixels cancels the click", {Down(50, 50), Move(66, 50), Wait(50), Move(50, 50), Wait(400), Up(50, 50)},
         {}},
        {"a touch that enters the zone moving never clicks", {Down(150, 50), Move(50, 50), Wait(400), Up(50, 50)}, {}},
        {"a check left by an earlier tap does not click a later press early",
         {Down(50, 50), Wait(50), Up(50, 50), Wait(50), Down(50, 50), Wait(100), Move(50, 50), Wait(100), Up(50, 50)},
         {{1, 50}, {1, 300}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Given a click zone over the top-left square (the default 200 ms trigger time)
        Reset();
        Manager().AddClickZone(AddZone({0, 0, 100, 100}), 1);

        // When the script runs
        Run(c.steps);

        // Then the clicks come at the expected virtual times
        EXPECT_EQ(Fired(), c.expected);
    }
}

TEST_F(TouchGestureTest, SlideFiresOncePerChangeOfDirectionAndCancelsThePendingClick)
{
    // Given a zone that clicks 1 and slides 7 in every direction, as the character's head
    const auto zone = AddZone({0, 0, 200, 200});
    Manager().AddClickZone(zone, 1);
    Manager().AddHorizontalAndVerticalSlideZone(zone, 7);

    // When a touch slides right, on to the right, back left, on to the left, then down
    Run({Down(100, 100), Move(125, 100), Move(150, 102), Move(120, 100), Move(90, 100), Move(90, 130), Wait(400),
         Up(90, 130)});

    // Then right, left and down fire once each, and the touch never clicks
    EXPECT_EQ(Actions(), (std::vector<int32_t>{7, 7, 7}));
}

TEST_F(TouchGestureTest, FirstSlideLeftOfANewGestureIsNoChangeUntilATouchHasEnded)
{
    // Given a slide zone with left 21 and right 22
    const auto zone = AddZone({0, 0, 200, 200});
    Manager().AddHorizontalOnlySlideZone(zone, 21, 22);

    // When a first touch slides left, and a second one slides left again
    Run({Down(100, 100), Move(70, 100), Up(70, 100)});
    const auto afterFirst = Actions();
    Run({Down(100, 100), Move(70, 100), Up(70, 100)});

    // Then only the second one fires: a new gesture starts at Left, and a lift ends at None
    EXPECT_TRUE(afterFirst.empty());
    EXPECT_EQ(Actions(), (std::vector<int32_t>{21}));
}

TEST_F(TouchGestureTest, SlideListenersHearTheEndOfASlideWithAThirdAction)
{
    // Given a slide zone whose axes name a third action for the end of a slide
    const auto zone = AddZone({0, 0, 200, 200});
    Manager().AddHorizontalAndVerticalSlideZone(zone, {31, 32, 30}, {41, 42, 40}, false);

    // When a touch slides right twice without a change of direction, then lifts
    Run({Down(10, 100), Move(35, 100), Move(60, 100), Up(60, 100)});

    // Then each slide fires, and the lift ends both axes
    EXPECT_EQ(Actions(), (std::vector<int32_t>{32, 32, 30, 40}));
}

TEST_F(TouchGestureTest, CrossingIntoAnotherZoneReleasesTheOldChainAndCannotClickTheNewOne)
{
    // Given two neighbouring click zones with release actions
    const auto left = AddZone({0, 0, 100, 100});
    const auto right = AddZone({100, 0, 100, 100});
    Manager().AddClickZone(left, 1, 11);
    Manager().AddClickZone(right, 2, 12);

    // When a touch goes down in the left one, crosses into the right one and lifts there late
    Run({Down(90, 50), Move(110, 50)});
    const auto afterCrossing = Actions();
    Run({Wait(400), Up(110, 50)});

    // Then the left zone released at the crossing; the right one only releases
    EXPECT_EQ(afterCrossing, (std::vector<int32_t>{11}));
    EXPECT_EQ(Actions(), (std::vector<int32_t>{11, 12}));

    // And a touch leaving every zone releases the one it was in
    Run({Down(50, 50), Move(50, 300), Wait(400), Up(50, 300)});
    EXPECT_EQ(Actions(), (std::vector<int32_t>{11, 12, 11}));
}

TEST_F(TouchGestureTest, EleventhPointerKeepsItsOwnIdAndIsIgnored)
{
    // Given a click zone and ten pointers down on it (raw ids 100 to 109)
    Manager().AddClickZone(AddZone({0, 0, 400, 400}), 1);
    for (int pointer = 100; pointer < 110; ++pointer)
        EXPECT_EQ(Listener().BuildTouchPoint(pointer, TouchAction::Down, {pointer, 10}).Id, pointer - 100);

    // When an eleventh pointer comes down and lifts at once
    const auto eleventh = Listener().BuildTouchPoint(110, TouchAction::Down, {10, 10});
    Listener().ProcessTouches({eleventh, Listener().BuildTouchPoint(110, TouchAction::Up, {10, 10})});

    // Then it kept its raw id and nothing clicked
    EXPECT_EQ(eleventh.Id, 110);
    EXPECT_TRUE(Actions().empty());

    // And once a pointer lifts, a new one takes the freed slot
    EXPECT_EQ(Listener().BuildTouchPoint(104, TouchAction::Up, {10, 10}).Id, 4);
    EXPECT_EQ(Listener().BuildTouchPoint(111, TouchAction::Down, {10, 10}).Id, 4);
}

TEST_F(TouchGestureTest, TenPointersClickTheirZonesIndependently)
{
    // Given one click zone per column
    for (int column = 0; column < 10; ++column)
        Manager().AddClickZone(AddZone({column * 20, 0, 20, 20}), column + 1);

    // When ten pointers go down one in each, the odd ones slide off, and all lift
    for (int i = 0; i < 10; ++i)
        Touch(200 + i, TouchAction::Down, i * 20 + 5, 5);
    for (int i = 1; i < 10; i += 2)
        Touch(200 + i, TouchAction::Move, i * 20 + 5, 100);
    for (int i = 0; i < 10; ++i)
        Touch(200 + i, TouchAction::Up, i * 20 + 5, i % 2 ? 100 : 5);

    // Then only the even columns clicked
    EXPECT_EQ(Actions(), (std::vector<int32_t>{1, 3, 5, 7, 9}));
}

TEST_F(TouchGestureTest, FailingActionFromAClickTimeOutIsLoggedAndTouchGoesOn)
{
    // Given a log, and a zone whose click fires an action the game state does not know
    QTemporaryDir data;
    Runtime::StorageRoots::SetAppDataFolder(data.path().toStdString());
    Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
    FileLogger::Clear();
    Manager().AddClickZone(AddZone({0, 0, 100, 100}), UnknownAction);
    Manager().AddClickZone(AddZone({100, 0, 100, 100}), 2);

    // When a touch is held until its click time-out fires the action
    Run({Down(50, 50), Wait(250), Up(50, 50)});

    // Then the failure stays at the time-out, logged there: nothing reaches the crash handler
    EXPECT_EQ(unhandled, 0);
    const std::string log = FileLogger::ReadLog();
    FileLogger::Stop();
    Runtime::StorageRoots::SetAppDataFolder({});
    Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
    EXPECT_NE(log.find("#TouchZones -- A click after the touch's time-out failed"), std::string::npos) << log;
    EXPECT_NE(log.find("Invalid action 99"), std::string::npos) << log;

    // And touches keep working
    Run({Down(150, 50), Wait(50), Up(150, 50)});
    EXPECT_EQ(Actions(), (std::vector<int32_t>{2}));
}

TEST_F(TouchGestureTest, TickleSwallowsAQuickBackAndForthAndDelaysASingleSlide)
{
    // Given a slide gesture with a tickle listener
    const auto zone = AddZone({0, 0, 200, 200});
    auto slide = std::make_shared<SlideGesture>();
    std::vector<std::string> heard;
    slide->SetListenerX(std::make_shared<const SlideGestureDelegate>([&](SlideDirection d) {
        heard.push_back(d == SlideDirection::Right ? "right" : d == SlideDirection::Left ? "left" : "other");
    }));
    slide->SetTickleListener([&](SlideGesture&) { heard.push_back("tickle"); });
    zone->AddGesture(slide);

    // When a touch slides right and back left within the tickle window
    Run({Down(100, 100), Move(125, 100), Wait(50), Move(100, 100), Wait(400)});

    // Then only the tickle is heard
    EXPECT_EQ(heard, (std::vector<std::string>{"tickle"}));

    // And a single slide later is heard once its 200 ms have passed
    Run({Wait(500), Move(130, 100), Wait(150)});
    EXPECT_EQ(heard.size(), 1u);
    Run({Wait(50)});
    EXPECT_EQ(heard, (std::vector<std::string>{"tickle", "right"}));
}

TEST_F(TouchGestureTest, FocusedZoneTakesEveryTouchAndAZoneIsAddedOnce)
{
    // Given two zones, the second focused, the first added again with new bounds
    const auto first = AddZone({0, 0, 100, 100});
    const auto focused = AddZone({300, 300, 10, 10});
    Manager().AddClickZone(first, 1);
    Manager().AddClickZone(focused, 2);
    Manager().AddTouchZone(first, {0, 0, 50, 50});
    Manager().SetFocusedZone(focused);

    // When a touch taps inside the first zone
    Run({Down(20, 20), Up(20, 20)});

    // Then the focused zone clicked, and the first is listed once with its new bounds
    EXPECT_EQ(Actions(), (std::vector<int32_t>{2}));
    ASSERT_EQ(Manager().TouchZoneCollection().size(), 2u);
    EXPECT_EQ(first->Bounds(), Rectangle(0, 0, 50, 50));
}

TEST_F(TouchGestureTest, TouchCutOffByStoppedDispatchEndsThere)
{
    struct CutOffCase {
        std::string name;
        std::vector<Step> beforeStop;
        std::vector<Step> afterStart;
        std::vector<int32_t> expected;
    };
    const std::vector<CutOffCase> cases = {
        {"a press held when dispatch stops does not click while it is stopped", {Down(100, 100), Wait(50)}, {}, {}},
        {"the pointer's next tap clicks, measured from its own press",
         {Down(100, 100), Move(117, 100)},
         {Down(130, 100), Wait(50), Up(130, 100)},
         {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Given a zone that clicks 1 and slides 7, and a touch on it
        Reset();
        const auto zone = AddZone({0, 0, 200, 200});
        Manager().AddClickZone(zone, 1);
        Manager().AddHorizontalAndVerticalSlideZone(zone, 7);
        Run(c.beforeStop);

        // When dispatch stops before the touch ends (its release is never seen), and
        // starts again later
        Listener().StopDispatchingTouches();
        Runtime::RunPendingUiActions();
        Run({Wait(400)});
        Listener().StartDispatchingTouches();
        Runtime::RunPendingUiActions();
        Run(c.afterStart);

        // Then the cut-off touch fired nothing, and the next one is a touch of its own
        EXPECT_EQ(Actions(), c.expected);
    }
}

TEST_F(TouchGestureTest, ClickThatDropsTheSceneKeepsTheListenerUntilTheTouchIsHandled)
{
    // Given a click zone whose click drops the scene: its zones, manager and listener
    const std::weak_ptr<DefaultTouchZoneListener> listener = Manager().Listener();
    bool listenerAliveInClick = false;
    Manager().AddClickZone(AddZone({0, 0, 100, 100}), [&] {
        rig.reset();
        listenerAliveInClick = !listener.expired();
    }, nullptr);

    // When a tap clicks, and the press's pending time-out comes due after the scene is gone
    Touch(1, TouchAction::Down, 50, 50);
    Touch(1, TouchAction::Up, 50, 50);
    clock->Advance(400ms);

    // Then the listener outlived the handling of its touch and went afterwards
    EXPECT_TRUE(listenerAliveInClick);
    EXPECT_TRUE(listener.expired());
}

TEST_F(TouchGestureTest, FocusedZoneClicksEveryTap)
{
    // Given a focused click zone
    const auto focused = AddZone({300, 300, 10, 10});
    Manager().AddClickZone(focused, 2);
    Manager().SetFocusedZone(focused);

    // When a touch taps three times, the last one held until its time-out
    Run({Down(20, 20), Up(20, 20), Wait(50), Down(20, 20), Up(20, 20), Wait(50), Down(20, 20), Wait(250), Up(20, 20)});

    // Then each tap clicks once
    EXPECT_EQ(Actions(), (std::vector<int32_t>{2, 2, 2}));
}
