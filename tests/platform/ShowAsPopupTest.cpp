/*
 * Tests ShowAsPopupAsync, which shows a control as a popup over the current page. Its task
 * completes when the popup's Finished signal fires, the back key is pressed, the page is left, or
 * the show fails. Test popups append their show and hide steps to the fixture's log, and a
 * listener on the event bus appends PopupClosing, so a single list records the order of every
 * step. UI work and time are driven by hand: RunPendingUiActions resumes waiting coroutines, and
 * Advance moves the clock through the 300 ms hide animation.
 */
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/Utils/ISimplePopup.h"
#include "runtime/tasks/Delay.h"
#include "runtime/xaml/Window.h"
#include "tests/platform/NavigationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace NavigationTests;
using namespace std::chrono_literals;
using Veltrix::Parlora::Events::CommonEvents;
using Veltrix::Parlora::Events::EventBus;
using Veltrix::Utils::FrameworkElementExtensions;
using Veltrix::Utils::ISimplePopup;

namespace {

using Strings = std::vector<std::string>;

// A popup whose hide animation takes 300 ms; it logs its steps by name.
class TestPopup : public Runtime::Xaml::Grid, public ISimplePopup {
public:
    // The object name prefixes each log entry, so two popups can be told apart.
    TestPopup(std::vector<std::string>& log, const char* name) : m_log(log) { setObjectName(name); }

    QCoro::Task<bool> ShowAsync() override
    {
        m_log.push_back(objectName().toStdString() + " shown");
        co_return true;
    }
    QCoro::Task<bool> HideAsync() override
    {
        // The delay runs on the test's clock, so the hidden entry appears only after the test
        // advances 300 ms.
        co_await Runtime::Delay(300ms);
        m_log.push_back(objectName().toStdString() + " hidden");
        co_return true;
    }

private:
    std::vector<std::string>& m_log;
};

// A popup whose show animation fails.
class FailingPopup : public Runtime::Xaml::Grid, public ISimplePopup {
public:
    QCoro::Task<bool> ShowAsync() override
    {
        // The exception is thrown inside the coroutine, so it surfaces when the task is awaited.
        throw std::runtime_error("no markup");
        co_return true;
    }
    QCoro::Task<bool> HideAsync() override { co_return true; }
};

class PopupClosingRecorder : public Veltrix::Parlora::Events::IEventListener {
public:
    explicit PopupClosingRecorder(std::vector<std::string>& log) : m_log(log) {}
    // Records only that the event fired; the id and the data are not checked.
    void OnEvent(std::int32_t, const Veltrix::Parlora::Events::EventData&) override { m_log.push_back("PopupClosing"); }

private:
    std::vector<std::string>& m_log;
};

class ShowAsPopupTest : public NavigationTest {
protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        // The listener is registered for PopupClosing only, and it is removed before the base
        // TearDown runs.
        EventBus::Instance().AddListener(CommonEvents::PopupClosing, m_closing);
    }
    void TearDown() override
    {
        EventBus::Instance().RemoveListener(CommonEvents::PopupClosing, m_closing);
        NavigationTest::TearDown();
    }

    std::shared_ptr<TestPopup> Popup(const char* name) { return std::make_shared<TestPopup>(m_log, name); }

    QCoro::Task<bool> ShowPopup(std::shared_ptr<QQuickItem> popup, int delay = 0, bool handleBack = true)
    {
        // delay and handleBack are passed straight through, and pending UI actions are then run so
        // the popup is shown before the test goes on.
        auto task = FrameworkElementExtensions::ShowAsPopupAsync(std::move(popup), delay, handleBack);
        Runtime::RunPendingUiActions();
        return task;
    }

    // Lets the resumed popup task run, then its 300 ms hide animation.
    void Settle()
    {
        Runtime::RunPendingUiActions();
        Advance(300ms);
    }

    // Counts exact matches, for checks that something happened once regardless of order.
    long Count(const std::string& entry) const { return std::count(m_log.begin(), m_log.end(), entry); }

    std::shared_ptr<PopupClosingRecorder> m_closing = std::make_shared<PopupClosingRecorder>(m_log);
};

TEST_F(ShowAsPopupTest, Popup_ClosesOnFinishedOrTheBackKeyFiringPopupClosingFirst)
{
    for (const bool byBackKey : {false, true}) {
        m_log.clear();
        auto popup = Popup("popup");
        auto task = ShowPopup(popup);
        // The shown popup becomes the navigator's root popup, and the task stays pending until the
        // popup closes.
        EXPECT_EQ(NavigationManager::RootPopup(), popup.get());
        EXPECT_FALSE(task.isReady());

        if (byBackKey)
            AppWindow().RequestBack();
        else
            popup->Finished();
        Settle();

        // Then PopupClosing comes before the hide animation and the popup has left
        ASSERT_TRUE(task.isReady()) << byBackKey;
        // Both ways of closing log the same order of steps.
        EXPECT_EQ(m_log, (Strings{"popup shown", "PopupClosing", "popup hidden", "dismissed popup"})) << byBackKey;
        EXPECT_EQ(popup->parentItem(), nullptr);
        // History stays "A" because the back key closed the popup and did not navigate back.
        EXPECT_EQ(History(), "A");   // the back key went no further
    }
}

TEST_F(ShowAsPopupTest, LeavingThePage_ClosesThePopup)
{
    auto popup = Popup("popup");
    auto task = ShowPopup(popup);

    // Navigating to another page closes the open popup exactly once.
    Visit<PageB>();
    Settle();

    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(Count("PopupClosing"), 1);
    EXPECT_EQ(Count("popup hidden"), 1);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
}

TEST_F(ShowAsPopupTest, TwoPopups_TheBackKeyClosesTheTopOneFirst)
{
    auto lower = Popup("lower");
    auto upper = Popup("upper");
    auto lowerTask = ShowPopup(lower);
    auto upperTask = ShowPopup(upper);

    // The back key goes to the upper popup and leaves the lower one open as the root popup.
    AppWindow().RequestBack();
    Settle();
    EXPECT_TRUE(upperTask.isReady());
    EXPECT_FALSE(lowerTask.isReady());
    EXPECT_EQ(NavigationManager::RootPopup(), lower.get());

    AppWindow().RequestBack();
    Settle();
    EXPECT_TRUE(lowerTask.isReady());

    // Nothing left open: the back key no longer ends the app.
    m_log.clear();
    AppWindow().RequestBack();
    EXPECT_TRUE(m_log.empty());
}

TEST_F(ShowAsPopupTest, PopupIgnoringTheBackKey_IsRemovedByTheNavigatorButWaitsForFinished)
{
    auto popup = Popup("popup");
    // handleBack is false, so the popup does not take the back key itself.
    auto task = ShowPopup(popup, 0, false);

    AppWindow().RequestBack();
    Settle();
    // The back key dismisses the popup and goes back, but without PopupClosing or a hide, and the
    // task keeps waiting.
    EXPECT_EQ(m_log, (Strings{"popup shown", "dismissed popup", "back called"}));
    EXPECT_FALSE(task.isReady());

    // Finished still closes it, and PopupClosing fires once.
    popup->Finished();
    Settle();
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(Count("PopupClosing"), 1);
}

TEST_F(ShowAsPopupTest, FinishedAndBackKeyTogether_CloseOnce)
{
    auto popup = Popup("popup");
    auto task = ShowPopup(popup);

    // Both triggers arrive in one step and must not close the popup twice or navigate back.
    popup->Finished();
    AppWindow().RequestBack();
    Settle();

    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(Count("PopupClosing"), 1);
    EXPECT_EQ(Count("popup hidden"), 1);
    EXPECT_EQ(History(), "A");
}

TEST_F(ShowAsPopupTest, HideDelay_CompletesAtOnceAndRemovesThePopupLater)
{
    auto popup = Popup("popup");
    auto task = ShowPopup(popup, 100);

    popup->Finished();
    Runtime::RunPendingUiActions();

    // Then the caller goes on while the popup is still shown
    EXPECT_TRUE(task.isReady());
    // The task completes on Finished, before the popup is hidden or removed.
    EXPECT_EQ(m_log, (Strings{"popup shown", "PopupClosing"}));
    EXPECT_EQ(NavigationManager::RootPopup(), popup.get());

    // At 100 ms the hide has not finished; 300 ms later the animation ends and the popup is
    // dismissed.
    Advance(100ms);
    EXPECT_EQ(Count("popup hidden"), 0);
    Advance(300ms);
    EXPECT_EQ(m_log, (Strings{"popup shown", "PopupClosing", "popup hidden", "dismissed popup"}));
}

TEST_F(ShowAsPopupTest, ControlWithoutThePopupContract_IsShownAndClosedByTheBackKey)
{
    // A plain view has no show or hide steps, so it closes after pending UI actions alone, with no
    // time advance.
    auto view = View("plain");
    auto task = ShowPopup(view);
    EXPECT_EQ(NavigationManager::RootPopup(), view.get());

    AppWindow().RequestBack();
    Runtime::RunPendingUiActions();

    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(m_log, (Strings{"PopupClosing", "dismissed plain"}));
}

TEST_F(ShowAsPopupTest, PopupThatFailsToShow_LeavesThePageAndItsCallerSeesTheFailure)
{
    auto popup = std::make_shared<FailingPopup>();
    auto task = ShowPopup(popup);

    bool failed = false;
    // The caller awaits the task and catches the failure, as code using the popup would.
    auto caller = [](QCoro::Task<bool> shown, bool& failed) -> QCoro::Task<> {
        try {
            co_await std::move(shown);
        } catch (const std::runtime_error&) {
            failed = true;
        }
    }(std::move(task), failed);
    // The failure is already stored, so the caller finishes at once.
    ASSERT_TRUE(caller.isReady());
    EXPECT_TRUE(failed);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    EXPECT_EQ(popup->parentItem(), nullptr);
    // No slot is left connected to Finished after the failed show.
    EXPECT_FALSE(popup->Finished.num_slots());
}

} // namespace
