// The record button on an offscreen window under real mouse input, over the recorder
// with a fake engine, the virtual clock driving its blink timer.

#include "RecordingTestSupport.h"

#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "recording/UI/RecordButton.h"
#include "recording/XAML/SharingList.h"
#include "runtime/tasks/OneShot.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/xaml/Element.h"
#include "RecordingUiFixture.h"
#include "tests/support/RecordingEventTracker.h"

#include <gmock/gmock.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace RecordingTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::UI::RecordButton;
using ::testing::ElementsAre;

// Stands in for the sharing list's lifetime: the task it returns ends only once the given one-shot
// gets its result.
QCoro::Task<> ListClosesAt(Runtime::OneShot<> closed) { co_await closed; }

class RecordButtonTest : public RecordingUiTest {
protected:
    void SetUp() override
    {
        RecordingUiTest::SetUp();
        // Writes a 64x64 picture in its own colour for each state, under the file names that
        // MakeButton's sources load, so each state shows something distinct.
        for (const auto& [name, colour] : {std::pair{"idle", Qt::gray}, {"rec1", Qt::red}, {"rec2", Qt::darkRed}})
            WriteFilled(std::string(name) + ".png", {64, 64}, colour);

        // Installed before MakeButton, so the button sees the fake engine, recorder and tracker
        // from its first press; TearDown clears them in reverse order.
        Veltrix::Core::Engine::SetInstance(engine);
        Veltrix::Core::Recorder::SetInstance(recorder);
        // The longest clip is 45000 ms, and the countdown cases are built on it: 35001 ms recorded
        // leaves 9999 ms, shown as "9", and 45001 ms is past the maximum.
        Veltrix::Core::AppConfiguration::SetVideoDuration(45000);
        Veltrix::Parlora::Events::EventTracker::SetInstance(tracker);
        // The first two handlers log the game screen being left and entered, with their reason,
        // and the last logs "closed"; the three empty slots stay unset.
        Veltrix::UI::GameScreenHost::Install({
            [this](const std::string& reason) { log.push_back("leave " + reason); },
            [this](const std::string& reason) { log.push_back("enter " + reason); },
            {}, {}, {},
            [this] { log.push_back("closed"); },
        });
        // The presenter logs "list" and returns a task that ends when listClosed completes;
        // listClosed is read at call time, so a test can replace it first.
        Veltrix::XAML::SharingList::SetPresenter([this] {
            log.push_back("list");
            return ListClosesAt(listClosed);
        });
        // Completed up front, so by default the list closes as soon as it is shown;
        // PressesWaitForTheOpenList swaps in a fresh one-shot to keep it open.
        listClosed.TrySetResult();
        MakeButton(true);
    }

    void TearDown() override
    {
        // The button goes first, while the recorder and the other instances it uses are still
        // installed.
        button.reset();
        recorder->Stop();
        Veltrix::XAML::SharingList::SetPresenter(nullptr);
        Veltrix::UI::GameScreenHost::Install({});
        Veltrix::Parlora::Events::EventTracker::SetInstance(nullptr);
        Veltrix::Core::Recorder::SetInstance(nullptr);
        Veltrix::Core::Engine::SetInstance(nullptr);
        RecordingUiTest::TearDown();
    }

    void MakeButton(bool startOnRelease)
    {
        // Takes the old button out of the window, so only the replacement receives the clicks.
        if (button)
            Element::RemoveFromParent(button.get());
        button = std::make_shared<RecordButton>(startOnRelease);
        button->setWidth(64);
        button->setHeight(64);
        Element::SetHorizontalAlignment(button.get(), Element::Start);
        Element::SetVerticalAlignment(button.get(), Element::Start);
        // Aligning to the top-left with a margin gives the button a fixed place; Tap clicks at
        // (32, 32), the middle of its 64x64 area.
        Element::SetMargin(button.get(), Runtime::Xaml::Thickness::Uniform(40));
        button->SetSource("ms-appx:///idle.png");
        button->SetSourceRecordState1("ms-appx:///rec1.png");
        button->SetSourceRecordState2("ms-appx:///rec2.png");
        Show(button);
    }

    // One blink period, with the ticks the timer posted run on the UI thread.
    void Tick()
    {
        // The clock moves on by exactly one timer period; then the pool's work is awaited and the
        // UI actions it posted are run, so the picture change has landed before Shown reads it.
        Advance(std::chrono::milliseconds(RecordButton::TimerIntervalMilliseconds));
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(2s));
        Runtime::RunPendingUiActions();
    }

    // Which picture shows: "idle", "rec1" or "rec2".
    std::string Shown() const
    {
        // Visible parts are joined with "+", so a wrong state such as "idle+rec1" fails the
        // comparison instead of passing as one name.
        std::string shown;
        for (const auto& [part, name] : {std::pair{"backgroundImage", "idle"}, {"recorderState1", "rec1"}, {"recorderState2", "rec2"}})
            if (Element::GetVisibility(button->FindName<QQuickItem>(part)) == Visibility::Visible)
                shown += shown.empty() ? name : std::string("+") + name;
        return shown;
    }

    void Tap() { Click(button.get(), {32, 32}); }

    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    std::shared_ptr<Veltrix::Core::Recorder> recorder = std::make_shared<Veltrix::Core::Recorder>();
    std::shared_ptr<Tests::RecordingEventTracker> tracker = std::make_shared<Tests::RecordingEventTracker>();
    std::shared_ptr<RecordButton> button;
    // The order of host and presenter callbacks, which the tests compare against the expected
    // order of leave, list, enter and closed.
    std::vector<std::string> log;
    Runtime::OneShot<> listClosed;
};

TEST_F(RecordButtonTest, APressRecordsAndBlinksTheNextStopsAndOpensTheListOnce)
{
    EXPECT_EQ(RecordButton::Instance(), button.get());
    EXPECT_EQ(Shown(), "idle");
    Tap();
    EXPECT_TRUE(recorder->Recording());
    std::vector<std::string> pictures;
    for (int i = 0; i < 3; ++i) {
        // A recordable frame in each period gives the clip content; without frames, a stop opens
        // no list.
        engine->Play(i + 1);
        Tick();
        pictures.push_back(Shown());
    }
    EXPECT_THAT(pictures, ElementsAre("rec2", "rec1", "rec2"));
    // The countdown stays hidden while far more than ten seconds are left.
    EXPECT_FALSE(button->IsTimerShown());

    Tap();
    EXPECT_FALSE(recorder->Recording());
    EXPECT_EQ(Shown(), "idle");
    // A stop with frames leaves the game screen, shows the list, enters the game screen again once
    // the list has closed, then logs "closed".
    EXPECT_THAT(log, ElementsAre("leave RecorderSharingList", "list", "enter RecorderSharingList", "closed"));
    Tick();
    EXPECT_EQ(Shown(), "idle") << "no tick after the stop";
    const auto events = tracker->Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].groupId + " " + events[0].eventId + " " + events[0].param2, "video-share recording-start main");
    EXPECT_EQ(events[1].eventId, "recording-stop");
    EXPECT_EQ(events[1].param1, "");
}

TEST_F(RecordButtonTest, CountsDownTheLastTenSecondsAndStopsItselfPastTheMaximum)
{
    Tap();
    engine->Play(1);
    struct Case {
        int32_t recordedMs;
        const char* timer;   // "" while hidden
        bool recording;
    };
    // 34999 leaves 10001 ms, so the timer is hidden; 44000 leaves 1000 ms, shown as "1"; 44999 and
    // 45000 both show "0"; 45001 stops the recording and hides the timer.
    const Case cases[] = {{34999, "", true}, {35001, "9", true}, {44000, "1", true}, {44999, "0", true},
                          {45000, "0", true}, {45001, "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordedMs);
        // Sets the recorded length directly; Tick then lets the timer read it.
        recorder->SetVideoDuration(c.recordedMs);
        Tick();
        EXPECT_EQ(button->TimerText().toStdString(), c.timer);
        EXPECT_EQ(recorder->Recording(), c.recording);
    }
    EXPECT_EQ(Shown(), "idle");
    // The extra ticks show that the self-stop opened the list only once.
    Tick();
    Tick();
    EXPECT_THAT(log, ElementsAre("leave RecorderSharingList", "list", "enter RecorderSharingList", "closed"));
}

TEST_F(RecordButtonTest, StopsWithoutTheListWhenTheAppStopsItOrNothingWasRecorded)
{
    Tap();
    engine->Play(1);
    Tick();
    // A stop from the app rather than a press goes without the list, as the empty log at the end
    // shows.
    RecordButton::Instance()->StopRecording();
    EXPECT_FALSE(recorder->Recording());
    EXPECT_EQ(Shown(), "idle");
    Tick();
    EXPECT_EQ(Shown(), "idle");

    Tap();
    EXPECT_TRUE(recorder->Recording());
    Tap();   // stopped before any frame was played
    EXPECT_FALSE(recorder->Recording());
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(RecordButtonTest, PressesWaitForTheOpenList)
{
    listClosed = Runtime::OneShot<>();
    Tap();
    engine->Play(1);
    Tap();
    ASSERT_THAT(log, ElementsAre("leave RecorderSharingList", "list"));
    Tap();
    EXPECT_FALSE(recorder->Recording()) << "a new recording would drop the listed clip";
    listClosed.TrySetResult();
    // Lets the presenter's task resume, so the game screen is entered again and closed.
    Runtime::RunPendingUiActions();
    EXPECT_THAT(log, ElementsAre("leave RecorderSharingList", "list", "enter RecorderSharingList", "closed"));
    Tap();
    EXPECT_TRUE(recorder->Recording());
}

// Whatever fails around the list (the app's handlers as the game screen comes back) is
// logged and leaves the button usable: a press records again.
TEST_F(RecordButtonTest, AFailureAroundTheListLeavesTheButtonWorking)
{
    Veltrix::UI::GameScreenHost::Install({
        [this](const std::string& reason) { log.push_back("leave " + reason); },
        [this](const std::string& reason) { log.push_back("enter " + reason); },
        {}, {}, {},
        [] { throw std::runtime_error("the app's handler broke"); },
    });
    Tap();
    engine->Play(1);
    Tap();
    // "closed" is missing because its handler threw, yet the next press still records.
    ASSERT_THAT(log, ElementsAre("leave RecorderSharingList", "list", "enter RecorderSharingList"));
    Tap();
    EXPECT_TRUE(recorder->Recording()) << "the closed list no longer holds presses back";
}

TEST_F(RecordButtonTest, HiddenResetAndPreventedButtonsDoNotRecord)
{
    button->SetHidden(true);
    EXPECT_EQ(Element::GetVisibility(button.get()), Visibility::Collapsed);
    Tap();
    EXPECT_FALSE(recorder->Recording());
    button->SetHidden(false);

    Press(button.get(), {32, 32});
    // Resetting between press and release drops the press, so the release starts nothing.
    button->ResetState();
    Release(button.get(), {32, 32});
    EXPECT_FALSE(recorder->Recording()) << "a reset drops the press in progress";

    button->PreventDefaults = true;
    Tap();
    EXPECT_FALSE(recorder->Recording());
    button->PreventDefaults = false;
    Tap();
    EXPECT_TRUE(recorder->Recording());
}

TEST_F(RecordButtonTest, WithoutStartOnReleaseThePressStartsAsItGoesDown)
{
    // With startOnRelease false, the press itself starts the recording and the release changes
    // nothing.
    MakeButton(false);
    Press(button.get(), {32, 32});
    EXPECT_TRUE(recorder->Recording());
    Release(button.get(), {32, 32});
    EXPECT_TRUE(recorder->Recording());
}

} // namespace
} // namespace RecordingTests
