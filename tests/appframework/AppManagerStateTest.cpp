/*
 * Tests AppManager's game-state logic. It first checks MultiSwitch, which is on while any key is
 * set, and MultiCounter, which counts per key and in total. Scripted scenarios then enter and
 * leave screens, prevent and allow playback, change touch reasons and fire bus events, and after
 * each step compare what a RecordingGame was asked. Every scenario resets the static manager,
 * attaches a fresh game with BeforeMainLoaded and calls AfterEngineInitialized, which is what lets
 * the manager hear bus events. The remaining tests cover reasons set before any game exists, the
 * recording stopper, and two threads churning reasons, which EndsRunning checks as a
 * Start/Pause/Resume/Stop state machine.
 */
#include "RecordingGame.h"

#include "appframework/AppManager.h"
#include "appframework/MultiCounter.h"
#include "appframework/MultiSwitch.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using Veltrix::Core::AppManager;
using Veltrix::Parlora::Events::CommonEvents;
using Veltrix::Parlora::Events::EventBus;

namespace AppFrameworkTests {
namespace {

using Calls = std::vector<std::string>;

TEST(MultiSwitchTest, OnWhileAnyReasonIsOn)
{
    Veltrix::Core::MultiSwitch multiSwitch;
    EXPECT_FALSE(multiSwitch.IsSet());
    // A key that only exists does not switch the switch on.
    multiSwitch.EnsureKeyExists("a");
    EXPECT_FALSE(multiSwitch.IsSet());
    multiSwitch.Set("a");
    multiSwitch.Set("b");
    multiSwitch.Reset("a");
    EXPECT_TRUE(multiSwitch.IsSet());
    multiSwitch.Reset("b");
    // Resetting a key that was never set is harmless and leaves the switch off.
    multiSwitch.Reset("never set");
    EXPECT_FALSE(multiSwitch.IsSet());
}

TEST(MultiCounterTest, CountsPerReasonAndInTotal)
{
    Veltrix::Core::MultiCounter counter;
    // Increase returns the key's new count.
    EXPECT_EQ(counter.Increase("a"), 1);
    EXPECT_EQ(counter.Increase("a"), 2);
    EXPECT_EQ(counter.Increase("b"), 1);
    EXPECT_EQ(counter.GetCount("a"), 2);
    EXPECT_EQ(counter.GetCount("new"), 0);
    // With no key, GetCount gives the total: 2 for "a" plus 1 for "b" makes 3.
    EXPECT_EQ(counter.GetCount(), 3);
}

class AppManagerStateTest : public ::testing::Test {
protected:
    // AppManager is a static instance shared by all tests, so it is reset on both sides.
    void SetUp() override { AppManager::ResetInstance(); }
    void TearDown() override { AppManager::ResetInstance(); }

    // Only hands the game over; BeforeMainLoadedContinue is not needed for these state tests.
    void Attach() { AppManager::BeforeMainLoaded(Game); }

    std::shared_ptr<RecordingGame> Game = std::make_shared<RecordingGame>();
};

// One scenario: steps, each followed by what the game object was asked.
struct Step {
    const char* what;
    std::function<void()> action;
    // The game's calls expected right after `action` runs; an empty list means nothing was asked.
    Calls expected;
};
struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

void Enter(const char* reason) { AppManager::EnterGameScreen(reason); }
void Leave(const char* reason) { AppManager::LeaveGameScreen(reason); }
void Prevent(const char* reason) { AppManager::PreventGamePlayback(reason); }
void Allow(const char* reason) { AppManager::AllowGamePlayback(reason); }
void NoTouch(const char* reason) { AppManager::StopTouchProcessing(reason); }
void Touch(const char* reason) { AppManager::StartTouchProcessing(reason); }
void Fire(std::int32_t id) { EventBus::Instance().FireEvent(id); }

TEST_F(AppManagerStateTest, UpdateState_Scenarios)
{
    // Entering an already entered screen sends no second Start. Every change to touch reasons
    // while any reason is set sends StopTouchProcessing again, and only clearing the last reason
    // starts touch processing. Touch reasons set while the game is paused or stopped are applied
    // right after Resume or Start. ApplicationLaunching asks nothing of the game.
    const std::vector<Scenario> scenarios = {
        {"two prevent reasons, one allowed: still paused",
         {{"enter", [] { Enter("MainPage"); }, {"Start", "RefreshSize"}},
          {"prevent a", [] { Prevent("a"); }, {"Pause"}},
          {"prevent b", [] { Prevent("b"); }, {}},
          {"allow a", [] { Allow("a"); }, {}},
          {"allow b", [] { Allow("b"); }, {"Resume"}}}},
        {"leave while paused: stopped, then started again",
         {{"enter", [] { Enter("MainPage"); }, {"Start", "RefreshSize"}},
          {"prevent", [] { Prevent("a"); }, {"Pause"}},
          {"leave", [] { Leave("Info"); }, {"Stop"}},
          {"allow while outside", [] { Allow("a"); }, {}},
          {"enter", [] { Enter("Info"); }, {"Start", "RefreshSize"}}}},
        {"leave while running, enter again",
         {{"enter", [] { Enter("MainPage"); }, {"Start", "RefreshSize"}},
          {"leave", [] { Leave("Info"); }, {"Stop"}},
          {"leave again", [] { Leave("Iap"); }, {}},
          {"enter one", [] { Enter("Info"); }, {"RefreshSize"}},
          {"enter last", [] { Enter("Iap"); }, {"Start", "RefreshSize"}}}},
        {"enter twice: one start, then size and touch switch",
         {{"enter", [] { Enter("MainPage"); }, {"Start", "RefreshSize"}},
          {"enter again", [] { Enter("MainPage"); }, {"StartTouchProcessing", "RefreshSize"}}}},
        {"touch reasons while running",
         {{"enter", [] { Enter("MainPage"); }, {"Start", "RefreshSize"}},
          {"no touch a", [] { NoTouch("a"); }, {"StopTouchProcessing"}},
          {"no touch b", [] { NoTouch("b"); }, {"StopTouchProcessing"}},
          {"touch a", [] { Touch("a"); }, {"StopTouchProcessing"}},
          {"touch b", [] { Touch("b"); }, {"StartTouchProcessing"}}}},
        {"a touch reason set while paused holds after Resume",
         {{"enter", [] { Enter("MainPage"); }, {"Start", "RefreshSize"}},
          {"prevent", [] { Prevent("a"); }, {"Pause"}},
          {"no touch", [] { NoTouch("popup"); }, {}},
          {"allow", [] { Allow("a"); }, {"Resume", "StopTouchProcessing"}},
          {"touch", [] { Touch("popup"); }, {"StartTouchProcessing"}}}},
        {"a touch reason set while stopped holds after Start",
         {{"outside", [] { Leave("MainPage"); }, {}},
          {"no touch", [] { NoTouch("popup"); }, {}},
          {"enter", [] { Enter("MainPage"); }, {"Start", "StopTouchProcessing", "RefreshSize"}}}},
        {"the six event ids",
         {{"enter", [] { Enter("MainPage"); }, {"Start", "RefreshSize"}},
          {"launching", [] { Fire(CommonEvents::ApplicationLaunching); }, {}},
          {"deactivated", [] { Fire(CommonEvents::ApplicationDeactivated); }, {"Pause"}},
          {"activated", [] { Fire(CommonEvents::ApplicationActivated); }, {"Resume"}},
          {"closing", [] { Fire(CommonEvents::ApplicationClosing); }, {"Pause"}},
          {"initialized", [] { Fire(CommonEvents::ApplicationInitialized); }, {"Resume"}},
          {"popup closing", [] { Fire(CommonEvents::PopupClosing); }, {"OnPopupClosing"}}}},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // A fresh manager and game for each scenario keep reasons from carrying over.
        // AfterEngineInitialized is what lets the event scenario be heard.
        AppManager::ResetInstance();
        Game = std::make_shared<RecordingGame>();
        Attach();
        AppManager::AfterEngineInitialized();
        for (const auto& step : scenario.steps) {
            step.action();
            EXPECT_EQ(Game->Log->Take(), step.expected) << step.what;
        }
    }
}

TEST_F(AppManagerStateTest, ReasonsBeforeTheGameObjectExists_ApplyWhenItArrives)
{
    // Given reasons changed while no game object is known: nothing to drive
    Prevent("a");
    Allow("a");
    Leave("MainPage");
    // MainPage was left, so the app is out of the game state even though no game exists yet.
    EXPECT_FALSE(AppManager::InGameState());

    // When the game object arrives and the page enters
    Attach();
    Enter("MainPage");

    // Then it is started once
    EXPECT_EQ(Game->Log->Take(), (Calls{"Start", "RefreshSize"}));
    EXPECT_TRUE(AppManager::InGameState());
}

TEST_F(AppManagerStateTest, EventsBeforeAfterEngineInitialized_AreNotHeard)
{
    Attach();
    Enter("MainPage");
    Game->Log->Take();
    Fire(CommonEvents::ApplicationDeactivated);
    EXPECT_TRUE(Game->Log->Take().empty());

    // A reset manager leaves the bus: the old one no longer hears anything
    AppManager::AfterEngineInitialized();
    // Resetting takes the old manager off the bus, so the event fired afterwards reaches no game.
    AppManager::ResetInstance();
    Fire(CommonEvents::ApplicationDeactivated);
    EXPECT_TRUE(Game->Log->Take().empty());
}

TEST_F(AppManagerStateTest, RunningChanges_StopTheRecordingFirst)
{
    // The stopper runs before Start and Pause but not before Stop.
    AppManager::SetRecordingStopper([log = Game->Log] { log->Add("StopRecording"); });
    Attach();
    Enter("MainPage");
    EXPECT_EQ(Game->Log->Take(), (Calls{"StopRecording", "Start", "RefreshSize"}));
    Prevent("a");
    EXPECT_EQ(Game->Log->Take(), (Calls{"StopRecording", "Pause"}));
    Leave("Info");
    EXPECT_EQ(Game->Log->Take(), (Calls{"Stop"})) << "a paused game records nothing";
}

// Checks that the calls form a valid life of the game object and returns whether it ends
// running.
bool EndsRunning(const Calls& calls)
{
    // Each transition is checked against the state it needs, and other calls such as RefreshSize
    // or touch changes are ignored. For example, Start, Pause, Stop ends Stopped, so the function
    // returns false.
    enum class State { Stopped, Running, Paused } state = State::Stopped;
    for (const auto& call : calls) {
        if (call == "Start") {
            EXPECT_EQ(state, State::Stopped);
            state = State::Running;
        } else if (call == "Pause") {
            EXPECT_EQ(state, State::Running);
            state = State::Paused;
        } else if (call == "Resume") {
            EXPECT_EQ(state, State::Paused);
            state = State::Running;
        } else if (call == "Stop") {
            EXPECT_NE(state, State::Stopped);
            state = State::Stopped;
        }
    }
    return state == State::Running;
}

TEST_F(AppManagerStateTest, ReasonsFromTwoThreads_NeverStartOrPauseTwiceAndEndRunning)
{
    Attach();
    Enter("MainPage");
    // Every seventh round (i = 0, 7, …, 1995, that is 286 times per thread) also leaves and
    // re-enters a screen. Each round undoes its own reasons, so once both threads end, no reason
    // is left set.
    constexpr int Rounds = 2000;
    auto churn = [](const char* prevent, const char* leave) {
        for (int i = 0; i < Rounds; ++i) {
            Prevent(prevent);
            if (i % 7 == 0)
                Leave(leave);
            NoTouch(prevent);
            Allow(prevent);
            if (i % 7 == 0)
                Enter(leave);
            Touch(prevent);
        }
    };
    std::thread first(churn, "first", "first-screen");
    std::thread second(churn, "second", "second-screen");
    first.join();
    second.join();

    EXPECT_TRUE(EndsRunning(Game->Log->Take()));
    // And the last touch state is on
    AppManager::UpdateState();
    EXPECT_EQ(Game->Log->Take(), (Calls{"StartTouchProcessing"}));
}

} // namespace
} // namespace AppFrameworkTests
