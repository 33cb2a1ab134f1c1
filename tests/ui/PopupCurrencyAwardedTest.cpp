/*
 * Tests the currency reward popup through the dialog fixture. ShowPopup starts the Run coroutine,
 * which awaits PopupCurrencyAwarded::Show and stores its result in m_result. The helper keeps the
 * task in m_task and returns the popup that the navigator now holds as its root. Tests then close
 * the popup by timer, tap, button or back key, run the clock with Settle, and check the result,
 * the close reason in the log and the touch stop and start entries in m_touch. Further tests cover
 * the spinner layout, the formatting of the amount text, the app's reward view, and a daily reward
 * that falls due while the window runs.
 */
#include "DialogTestFixture.h"

#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "Parlora/Veltrix/XAML/PopupCurrencyAwarded.h"
#include "appframework/CurrencyAwardedPopupView.h"
#include "economy/VirtualCurrency/Database/VcaDatabase.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsManager.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsPurchaseHelper.h"
#include "economy/VirtualCurrency/IapPackManager.h"
#include "runtime/xaml/TextBlock.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Window.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TextLines.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::Navigation::NavigationManager;
using Veltrix::UI::GameScreenHost;
using Veltrix::XAML::PopupCurrencyAwarded;
using Result = Veltrix::XAML::PopupCurrencyAwardedResult;
using Strings = std::vector<std::string>;

class PopupCurrencyAwardedTest : public DialogTest {
protected:
    // Clears the old result, starts the coroutine and runs the pending UI actions so that the
    // popup is placed before the cast. Returns nullptr if the root popup is not a
    // PopupCurrencyAwarded.
    PopupCurrencyAwarded* ShowPopup(std::int32_t durationMs)
    {
        m_result.reset();
        m_task.emplace(Run(durationMs));
        Runtime::RunPendingUiActions();
        UpdateLayout();
        return dynamic_cast<PopupCurrencyAwarded*>(NavigationManager::RootPopup());
    }
    // Awards 25. The result is written only when the popup closes and the coroutine resumes.
    QCoro::Task<> Run(std::int32_t durationMs) { m_result = co_await PopupCurrencyAwarded::Show(25, true, "", durationMs); }

    // Holds the running task so that it is not destroyed while it waits on the popup.
    std::optional<QCoro::Task<>> m_task;
    std::optional<Result> m_result;
};

TEST_F(PopupCurrencyAwardedTest, Untouched_AutoClosesAfter7300MsAndItsFade)
{
    ASSERT_NE(ShowPopup(7000), nullptr);
    // The duration is 7000 ms, yet at 7299 ms there is still no result. The test expects the close
    // at 7300 ms, and the result only after the 300 ms fade that follows.
    Settle(7299ms);
    EXPECT_FALSE(m_result);
    Settle(1ms);
    Settle(300ms);
    ASSERT_TRUE(m_result);
    EXPECT_EQ(*m_result, Result::AutoClosed);
    EXPECT_EQ(m_touch, (Strings{"stop PopupCurrencyAwardedOnScreen", "start PopupCurrencyAwardedOnScreen"}));
}

// Two rewards on screen at once: the first to close must not give the game its touches
// back while the other still shows.
TEST_F(PopupCurrencyAwardedTest, TwoPopupsOnScreen_TouchesComeBackOnlyWhenTheLastCloses)
{
    // A second popup of 1000 ms, shown first and not awaited by the test.
    Runtime::Forget([]() -> QCoro::Task<> { co_await PopupCurrencyAwarded::Show(5, true, "", 1000); }());
    // With -1 this popup does not close itself within these tests; it stays until it is closed by
    // hand.
    ASSERT_NE(ShowPopup(-1), nullptr);
    Settle(1300ms);
    Settle(300ms);   // the first closed itself and faded out
    EXPECT_FALSE(m_result);
    // Only one stop is logged for the two popups, and there is no start after the first one
    // closes, because the other is still on screen.
    EXPECT_EQ(m_touch, Strings{"stop PopupCurrencyAwardedOnScreen"});

    AppWindow().RequestBack();
    Settle(300ms);
    ASSERT_TRUE(m_result);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    EXPECT_EQ(m_touch, (Strings{"stop PopupCurrencyAwardedOnScreen", "start PopupCurrencyAwardedOnScreen"}));
}

TEST_F(PopupCurrencyAwardedTest, TapButtonOrBackKey_GiveTheirResults_TheFirstWins)
{
    auto* popup = ShowPopup(7000);
    Click(popup, {10, 10});
    // The popup is already closing after the tap, so pressing its button afterwards must not
    // replace the Closed result.
    popup->WatchAnotherPressed();   // later: changes nothing
    Settle(300ms);
    ASSERT_TRUE(m_result);
    EXPECT_EQ(*m_result, Result::Closed);
    // Lets the 7000 ms timer run out after the popup is gone; this must not disturb the next step.
    Settle(10000ms);   // the timer finds it gone

    popup = ShowPopup(-1);
    popup->WatchAnotherPressed();
    Settle(300ms);
    ASSERT_TRUE(m_result);
    EXPECT_EQ(*m_result, Result::ButtonPressed);

    ShowPopup(-1);
    AppWindow().RequestBack();
    Settle(300ms);
    ASSERT_TRUE(m_result);
    // The back key reports the same result as the timer, AutoClosed.
    EXPECT_EQ(*m_result, Result::AutoClosed);
}

// The back key closes the popup with the timer's result, AutoClosed: the log tells them
// apart. A timer that runs out while the popup fades after the back key changes nothing.
TEST_F(PopupCurrencyAwardedTest, ClosedPopup_TheLogSaysWhatClosedIt)
{
    // INFO level keeps the "closed by" lines.
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::INFO);
    const struct {
        const char* name;
        std::function<void(PopupCurrencyAwarded&)> close;
        Result result;
        std::string closedBy;
    } cases[] = {
        {"timer", [this](PopupCurrencyAwarded&) { Settle(7300ms); }, Result::AutoClosed, "its timer"},
        {"tap", [this](PopupCurrencyAwarded& popup) { Click(&popup, {10, 10}); }, Result::Closed, "a tap"},
        {"button", [](PopupCurrencyAwarded& popup) { popup.WatchAnotherPressed(); }, Result::ButtonPressed, "its button"},
        {"back key as the time runs out",
         [this](PopupCurrencyAwarded&) {
             // 7100 ms is before the 7300 ms close, so it is the back key that closes the popup;
             // the timer runs out later, during or after the fade.
             Settle(7100ms);
             AppWindow().RequestBack();
         },
         Result::AutoClosed, "the back key or its page's leaving"},
    };
    std::vector<std::string> closedBy;
    // The cases share one log and run in order, so closedBy grows on each pass and every pass
    // expects the whole list of reasons so far.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* popup = ShowPopup(7000);
        ASSERT_NE(popup, nullptr);
        c.close(*popup);
        Settle(300ms);
        ASSERT_TRUE(m_result);
        EXPECT_EQ(*m_result, c.result);
        Settle(10000ms);   // a timer still running finds the popup gone
        closedBy.push_back(c.closedBy);
        const std::string said = "The reward pop-up was closed by ";
        std::vector<std::string> logged;
        for (const std::string& line : TestSupport::Lines(log.Text()))
            if (const auto at = line.find(said); at != std::string::npos)
                logged.push_back(line.substr(at + said.size()));
        EXPECT_EQ(logged, closedBy);
    }
}

TEST_F(PopupCurrencyAwardedTest, SpinnerLayout_ShowsTheRingUntilHideSpinner)
{
    // Built without being shown, so the visibility switch between the ring and the button can be
    // checked directly.
    auto popup = PopupCurrencyAwarded::CreateSpinnerAndButtonPopup(5, "");
    auto* ring = popup->GetElement<QQuickItem>("LoadingIndicatorViewbox");
    auto* button = popup->GetElement<QQuickItem>("WatchAnother");
    EXPECT_EQ(Element::GetVisibility(ring), Visibility::Visible);
    EXPECT_EQ(Element::GetVisibility(button), Visibility::Collapsed);
    popup->HideSpinner();
    EXPECT_EQ(Element::GetVisibility(ring), Visibility::Collapsed);
    EXPECT_EQ(Element::GetVisibility(button), Visibility::Visible);
}

TEST_F(PopupCurrencyAwardedTest, NormalLayout_CollapsesTheWatchAnotherAreaAndShortensTheBody)
{
    auto* popup = ShowPopup(-1);
    ASSERT_NE(popup, nullptr);
    for (const char* name : {"WatchAnother", "LoadingIndicatorViewbox", "DividerLine"})
        EXPECT_EQ(Element::GetVisibility(popup->GetElement<QQuickItem>(name)), Visibility::Collapsed) << name;
    // With the watch-another area collapsed, PopupGrid is expected to be 370 high.
    EXPECT_EQ(popup->GetElement<QQuickItem>("PopupGrid")->height(), 370);
    AppWindow().RequestBack();
    Settle(300ms);
}

// Shown through the popup host as the clip reward does: the ring until a clip is ready,
// then the button, whose press closes the popup with ButtonPressed.
TEST_F(PopupCurrencyAwardedTest, SpinnerLayout_ButtonPressClosesWithButtonPressed_Screenshots)
{
    ASSERT_TRUE(UseGeneratedTheme());
    auto& theme = Veltrix::UI::Themes::UITheme::Values();
    // Sets the texts so that the screenshots show them.
    theme.CurrencyRewardWatchAnotherText = "Watch another video";
    theme.CurrencyRewardFoodAmountText = "{0} food";
    auto popup = PopupCurrencyAwarded::CreateSpinnerAndButtonPopup(12, "");
    std::optional<Result> result;
    // The coroutine takes the popup by value, keeping it alive while it is shown, and writes its
    // Result into result when ShowAsPopupAsync finishes.
    Runtime::Forget([](std::shared_ptr<PopupCurrencyAwarded> shown, std::optional<Result>& out) -> QCoro::Task<> {
        co_await Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(shown);
        out = shown->Result();
    }(popup, result));
    Settle(300ms);
    ShootBothSizes("currency_awarded_spinner", [](const QImage& shot) { EXPECT_FALSE(shot.isNull()); });

    popup->HideSpinner();
    ShootBothSizes("currency_awarded_button", [](const QImage& shot) { EXPECT_FALSE(shot.isNull()); });
    auto* button = popup->GetElement<QQuickItem>("WatchAnother");
    // Clicks the centre of the button.
    Click(button, {button->width() / 2, button->height() / 2});
    Settle(300ms);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, Result::ButtonPressed);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
}

TEST_F(PopupCurrencyAwardedTest, AmountText_StrayBracesNeverThrow)
{
    // "{0}" is replaced by the amount with a plus sign in front: 25 gives "+25 food".
    EXPECT_EQ(PopupCurrencyAwarded::AmountText("{0} food", 25), "+25 food");
    // With stray braces and "{1}", the text comes back unchanged and no amount is added.
    EXPECT_EQ(PopupCurrencyAwarded::AmountText("}{ {1} food {", 25), "}{ {1} food {");
    // An empty template gives only the signed amount.
    EXPECT_EQ(PopupCurrencyAwarded::AmountText("", 7), "+7");
}

TEST_F(PopupCurrencyAwardedTest, RewardView_ShowsThePopupThatClosesItself)
{
    Veltrix::Core::CurrencyAwardedPopupView view;
    view.Show(40, true, "", 7000ms);
    Runtime::RunPendingUiActions();
    EXPECT_NE(dynamic_cast<PopupCurrencyAwarded*>(NavigationManager::RootPopup()), nullptr);
    // 7600 ms covers the 7300 ms close and the 300 ms fade.
    Settle(7600ms);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
}

TEST_F(PopupCurrencyAwardedTest, Screenshots_NormalLayout)
{
    ASSERT_TRUE(UseGeneratedTheme());
    ShowPopup(-1);
    Settle(300ms);
    ShootBothSizes("currency_awarded", [](const QImage& shot) { EXPECT_FALSE(shot.isNull()); });
    AppWindow().RequestBack();
    Settle(300ms);
}

// The app's reward logic with the app's popup installed: a daily reward that falls due
// while the window runs shows the popup with the amount on the page, which closes itself.
TEST_F(PopupCurrencyAwardedTest, DailyRewardInARunningWindow_ShowsThePopupOnThePage)
{
    using namespace Veltrix::Parlora::VirtualCurrency;
    // The settings outlive a test: no daily period started before this one.
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::int64_t> lastReward(GoldCoinsPurchaseHelper::GoldCoinsLastDailyRewardKey, 0);
    // The setting persists across tests, so clearing it ensures that no daily period has started
    // yet.
    lastReward.Clear();
    // Installs the app's popup view and reports the app as initialized. Both are static settings,
    // which is why they are reset at the end of the test.
    VirtualCurrencyPurchaseHelper::SetCurrencyAwardedPopup(std::make_shared<Veltrix::Core::CurrencyAwardedPopupView>());
    VirtualCurrencyPurchaseHelper::SetAppInitializedQuery([] { return true; });
    {
        GoldCoinsManager coins;
        IapPackManager packs;
        // A single "daily" pack that gives 10 coins.
        packs.Setup({{"iapuPacks", {{{"id", "daily"}, {"items", {{{"name", "coins"}, {"amount", 10}, {"amountText", "10"}}}}}}}});
        GoldCoinsPurchaseHelper rewards(&coins, &packs);
        rewards.TriggerPendingBubble();
        rewards.CheckAndRewardDaily();   // the first check starts the period
        Settle(10ms);
        EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
        const auto before = coins.Balance();   // the balance is the process's

        // After 18 hours on the fixture's clock, the second check pays the reward and shows the
        // popup.
        Settle(18h);
        rewards.CheckAndRewardDaily();
        Settle(10ms);
        auto* popup = dynamic_cast<PopupCurrencyAwarded*>(NavigationManager::RootPopup());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(coins.Balance(), before + 10);
        // The amount on the page is formatted as "+10".
        EXPECT_EQ(popup->GetElement<Runtime::Xaml::TextBlock>("RewardAmount")->Text(), QStringLiteral("+10"));
        Settle(7600ms);
        EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    }
    // Undoes the static settings and the database instance so that later tests do not inherit
    // them.
    VirtualCurrencyPurchaseHelper::SetAppInitializedQuery(nullptr);
    VirtualCurrencyPurchaseHelper::SetCurrencyAwardedPopup(nullptr);
    Database::VcaDatabase::SetInstance(nullptr);
    lastReward.Clear();
}

} // namespace
} // namespace UiTests
