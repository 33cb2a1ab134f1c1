#include "DialogTestFixture.h"

#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "Parlora/Veltrix/XAML/PopupNotification.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Window.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <optional>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Veltrix::Navigation::NavigationManager;
using Veltrix::UI::GameScreenHost;
using Veltrix::XAML::PopupNotification;
using Strings = std::vector<std::string>;

class PopupNotificationTest : public DialogTest {
protected:

    // Shows the text and returns the bubble on screen.
    PopupNotification* ShowBubble(const std::string& text, std::int32_t durationMs)
    {
        m_gone = false;
        Runtime::Forget(WaitGone(text, durationMs));
        Runtime::RunPendingUiActions();
        return dynamic_cast<PopupNotification*>(NavigationManager::RootPopup());
    }
    QCoro::Task<> WaitGone(std::string text, std::int32_t durationMs)
    {
        co_await PopupNotification::ShowUntilClosed(std::move(text), durationMs);
        m_gone = true;
    }

    bool m_gone = false;
};

const Strings OnceOnAndOff{"stop PopupNotificationOnScreen", "start PopupNotificationOnScreen"};

TEST_F(PopupNotificationTest, Duration2000_HidesAbout2300MsLater)
{
    auto* bubble = ShowBubble("Saved", 2000);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(m_touch, Strings{"stop PopupNotificationOnScreen"});
    Settle(2299ms);
    EXPECT_EQ(NavigationManager::RootPopup(), bubble);
    Settle(1ms);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    EXPECT_TRUE(m_gone);
    EXPECT_EQ(m_touch, OnceOnAndOff);
}

TEST_F(PopupNotificationTest, NoDuration_StaysUntilTapped_AndATapRacingTheTimerHidesOnce)
{
    auto* bubble = ShowBubble("No internet", -1);
    Settle(60000ms);
    ASSERT_EQ(NavigationManager::RootPopup(), bubble);
    UpdateLayout();
    Click(bubble, {20, 20});
    Click(bubble, {20, 20});
    Settle(10ms);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    EXPECT_EQ(m_touch, OnceOnAndOff);

    // A tap just before the timer: the timer finds the bubble gone.
    m_touch.clear();
    bubble = ShowBubble("Saved", 1000);
    Settle(1299ms);
    UpdateLayout();
    Click(bubble, {20, 20});
    Settle(10ms);
    Settle(5000ms);
    EXPECT_EQ(m_touch, OnceOnAndOff);
}

TEST_F(PopupNotificationTest, TapOnAShownAndForgottenBubble_KeepsItAliveThroughItsPressAndFade)
{
    // Show hands the bubble to the modal stack alone; the tap that hides it runs inside
    // the bubble's own press handler, so it must not be deleted there.
    Runtime::Forget(PopupNotification::Show("Saved", -1));
    Runtime::RunPendingUiActions();
    QPointer<PopupNotification> bubble = dynamic_cast<PopupNotification*>(NavigationManager::RootPopup());
    ASSERT_FALSE(bubble.isNull());
    Settle(1000ms);
    UpdateLayout();
    Click(bubble.data(), {20, 20});
    EXPECT_FALSE(bubble.isNull());
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    EXPECT_EQ(m_touch, OnceOnAndOff);
    Settle(std::chrono::milliseconds(PopupNotification::FadeMilliseconds + 10));
    EXPECT_TRUE(bubble.isNull());
}

TEST_F(PopupNotificationTest, BackKey_HidesAndGivesTheTouchesBack)
{
    ShowBubble("Child mode is on", 10000);
    AppWindow().RequestBack();
    Settle(10ms);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    EXPECT_TRUE(m_gone);
    Settle(20000ms);   // the timer fires into a bubble that is gone
    EXPECT_EQ(m_touch, OnceOnAndOff);
}

TEST_F(PopupNotificationTest, TwoBubblesOnScreen_TouchesComeBackOnlyWhenTheLastCloses)
{
    // A short bubble under a bubble that stays: the first to close must not wake the game.
    Runtime::Forget(PopupNotification::Show("Saved", 1000));
    auto* lasting = ShowBubble("No internet", -1);
    ASSERT_NE(lasting, nullptr);
    Settle(1300ms);
    EXPECT_EQ(NavigationManager::RootPopup(), lasting);
    EXPECT_EQ(m_touch, Strings{"stop PopupNotificationOnScreen"});

    lasting->Hide();
    Settle(10ms);
    EXPECT_EQ(m_touch, OnceOnAndOff);

    // And the count starts afresh: a later bubble takes the touches again.
    m_touch.clear();
    ShowBubble("Again", 500);
    Settle(900ms);
    EXPECT_EQ(m_touch, OnceOnAndOff);
}

// A bubble that goes with its page without being closed (the modal views dropped as a
// whole) does not stay counted: later bubbles still take the touches and give them back.
TEST_F(PopupNotificationTest, BubbleDestroyedOnScreen_LaterBubblesStillGiveTheTouchesBack)
{
    Runtime::Forget(PopupNotification::Show("Left behind", -1));
    Runtime::RunPendingUiActions();
    QPointer<PopupNotification> dropped = dynamic_cast<PopupNotification*>(NavigationManager::RootPopup());
    ASSERT_FALSE(dropped.isNull());
    NavigationManager::Reset();
    m_frame->Navigate(Veltrix::Navigation::PageType::Of<DialogHostPage>());
    Settle(10ms);
    ASSERT_TRUE(dropped.isNull()) << "the bubble went with its page";

    m_touch.clear();
    ShowBubble("Again", 500);
    Settle(900ms);
    EXPECT_TRUE(m_gone);
    EXPECT_EQ(m_touch, OnceOnAndOff);
}

TEST_F(PopupNotificationTest, LeavingThePage_ClosesTheBubbleAndGivesTheTouchesBack)
{
    ShowBubble("Shown forever", -1);
    NavigationManager::NavigateTo(Veltrix::Navigation::PageType::Of<DialogHostPage>(), std::nullopt);
    Settle(10ms);
    EXPECT_TRUE(m_gone);
    EXPECT_EQ(m_touch, OnceOnAndOff);

    // A shown-and-forgotten bubble with a timer: the timer finds it gone with the page.
    m_touch.clear();
    Settle(10ms);
    Runtime::Forget(PopupNotification::Show("Saved", 2000));
    Runtime::RunPendingUiActions();
    NavigationManager::NavigateTo(Veltrix::Navigation::PageType::Of<DialogHostPage>(), std::nullopt);
    Settle(5000ms);
    EXPECT_EQ(m_touch, OnceOnAndOff);
}

TEST_F(PopupNotificationTest, Text_IconMarkerSplitsAndBackslashNBreaks)
{
    struct Case {
        std::string text, first, second;
        bool icon;
    };
    for (const auto& [text, first, second, icon] :
         {Case{"Tap 'i' for help", "Tap ", " for help", true}, Case{"No icon here", "No icon here", "", false},
          Case{"Line one\\nline two 'i'", "Line one\nline two ", "", true}, Case{"'i' 'i'", "", " 'i'", true}}) {
        auto* bubble = ShowBubble(text, -1);
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->FirstText(), first) << text;
        EXPECT_EQ(bubble->SecondText(), second) << text;
        EXPECT_EQ(bubble->IconShown(), icon) << text;
        bubble->Hide();
        Settle(300ms);
    }
}

TEST_F(PopupNotificationTest, NoPage_ClosesAtOnceWithoutKeepingTheTouches)
{
    NavigationManager::Reset();
    bool done = false;
    Runtime::Forget([&]() -> QCoro::Task<> {
        co_await PopupNotification::ShowUntilClosed("Nowhere", -1);
        done = true;
    }());
    Settle(10ms);
    EXPECT_TRUE(done);
    EXPECT_EQ(m_touch, OnceOnAndOff);
}

TEST_F(PopupNotificationTest, Screenshots_WithAndWithoutIcon)
{
    ASSERT_TRUE(UseGeneratedTheme());
    ShowBubble("You are offline.\\nConnect to the internet and try again.", -1);
    Settle(300ms);
    ShootBothSizes("popup_notification", [](const QImage& shot) { EXPECT_FALSE(shot.isNull()); });
    AppWindow().RequestBack();
    Settle(300ms);
    ShowBubble("Child mode is on. Tap 'i' to turn it off.", 10000);
    Settle(300ms);
    ShootBothSizes("popup_notification_icon", [](const QImage& shot) { EXPECT_FALSE(shot.isNull()); });
    AppWindow().RequestBack();   // closed, so its waiting task does not outlive the test
    Settle(300ms);
}

} // namespace
} // namespace UiTests
