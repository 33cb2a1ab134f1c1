/*
 * Tests for the in-app purchase screen that BuyIapControl::ShowIapScreen opens. A fake factory and
 * its fake logic write each call the screen makes into one shared log. The game-screen host hooks
 * write leave and enter, with their reason, into the same log, so each test compares the ordered
 * log with what a request should produce. Open's coroutine logs "callback" when the screen's
 * callback runs and "closed" when the request completes. The cases cover closing by button, by
 * logic and by back key, overlapping requests, failing and missing logic, the slide-in, and the
 * child-mode lock.
 */
#include "DialogTestFixture.h"

#include "Parlora/Veltrix/XAML/BuyIapControl.h"
#include "Parlora/Veltrix/XAML/ChildLockControl.h"
#include "economy/Iap/IBuyIapLogicFactory.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/NumberFormatter.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/RenderTransform.h"
#include "runtime/xaml/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Veltrix::Navigation::NavigationManager;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::XAML::BuyIapControl;
using Veltrix::XAML::ChildLockResult;
using Calls = std::vector<std::string>;

// The currency's view logic, recording what the screen asks of it.
class FakeLogic : public Veltrix::Parlora::Iap::IBuyIapViewLogic {
public:
    // Holds a reference to the test's log, which must outlive it. Each override only records its
    // call.
    explicit FakeLogic(Calls& log) : m_log(log) {}
    void Init() override { m_log.push_back("init"); }
    void OnShow() override { m_log.push_back("show"); }
    void OnHide() override { m_log.push_back("hide"); }
    // Tests fire closeView to act as the logic asking the screen to close.
    boost::signals2::signal<void()>& CloseView() override { return closeView; }
    boost::signals2::signal<void()> closeView;

private:
    Calls& m_log;
};

// The balance of 1234 is the amount the header shows. failCreation throws before anything is
// logged. Otherwise the new logic is kept in `logic` so a test can reach it.
class FakeFactory : public Veltrix::Parlora::Iap::IBuyIapLogicFactory {
public:
    explicit FakeFactory(Calls& log) : m_log(log) {}
    std::int32_t Balance() const override { return 1234; }
    std::shared_ptr<Veltrix::Parlora::Iap::IBuyIapViewLogic> CreateBuyIapViewLogicInstance(
        Veltrix::Parlora::Iap::IBuyIapControl& control) override
    {
        if (failCreation)
            throw std::runtime_error("no logic");
        m_log.push_back("create for " + control.CallerId());
        logic = std::make_shared<FakeLogic>(m_log);
        return logic;
    }
    bool failCreation = false;
    std::shared_ptr<FakeLogic> logic;

private:
    Calls& m_log;
};

class BuyIapControlTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Leave and enter go into the same log as the logic's calls, so the order across both
        // shows.
        Veltrix::UI::GameScreenHost::Calls calls;
        calls.leaveGameScreen = [this](const std::string& reason) { m_log.push_back("leave " + reason); };
        calls.enterGameScreen = [this](const std::string& reason) { m_log.push_back("enter " + reason); };
        Veltrix::UI::GameScreenHost::Install(std::move(calls));
        BuyIapControl::InitLogic(m_factory);
    }
    void TearDown() override
    {
        // Clears the static hooks so the next test starts with no logic, no lock presenter and
        // child mode off.
        BuyIapControl::InitLogic(nullptr);
        Veltrix::XAML::ChildLockControl::SetPresenter(nullptr);
        ParloraApplicationSettings::SetIsChildMode(false);
        DialogTest::TearDown();
    }

    // Starts a request; the screen it shows, if any, is the top modal view.
    QCoro::Task<> Open(bool slideIn = false, bool dontLeaveGameState = false)
    {
        // A request for caller "wardrobe". "callback" marks the screen's callback running and
        // "closed" marks the await returning.
        co_await BuyIapControl::ShowIapScreen("wardrobe", slideIn, dontLeaveGameState, [this] { m_log.push_back("callback"); });
        m_log.push_back("closed");
    }
    static QCoro::Task<> OpenWithCheck(std::optional<bool>& result)
    {
        result = co_await BuyIapControl::ShowIapScreenWithChildModeCheck("button", false, false, nullptr);
    }
    // Null while no screen is up, or when the root popup is of another type.
    BuyIapControl* Screen() { return dynamic_cast<BuyIapControl*>(NavigationManager::RootPopup()); }
    // Returns the log so far and empties it, so each expectation sees only the calls since the
    // last Take.
    Calls Take() { return std::exchange(m_log, {}); }

    // m_log is declared before m_factory, which keeps a reference to it. Member order makes the
    // log exist first.
    Calls m_log;
    std::shared_ptr<FakeFactory> m_factory = std::make_shared<FakeFactory>(m_log);
};

TEST_F(BuyIapControlTest, CloseButton_HidesTheScreenAndGivesTheGameScreenBack)
{
    auto task = Open();
    Settle(0ms);
    auto* screen = Screen();
    ASSERT_NE(screen, nullptr);
    // On showing: the logic is created and initialised, the game screen is left, then OnShow runs.
    EXPECT_EQ(Take(), (Calls{"create for wardrobe", "init", "leave IapScreen", "show"}));
    // The you-have label, a space and the amount as the number formatter writes it.
    EXPECT_EQ(screen->HeaderText(), Veltrix::Parlora::Localization::LocalizationManager::GetString("WardrobeBuyGcYouHave") + " " +
                                        Veltrix::Utils::NumberFormatter::Format(1234));

    screen->CloseButtonPressed();
    // Hide and the callback come within 99 ms. At 100 ms the screen is gone, the game screen is
    // entered again, and only then does the request complete.
    Settle(99ms);
    EXPECT_EQ(Take(), (Calls{"hide", "callback"}));
    Settle(1ms);
    EXPECT_EQ(Screen(), nullptr);
    EXPECT_EQ(Take(), (Calls{"enter IapScreen", "closed"}));
}

// Two quick requests (the second before the first screen is up) show one screen; the
// second completes at once, and a request after the screen closed shows a new one.
TEST_F(BuyIapControlTest, TwoQuickRequests_OpenOneScreen)
{
    // The second request completes in the same settle that opens the first screen, with no second
    // create.
    auto first = Open();
    auto second = Open();
    Settle(0ms);
    EXPECT_EQ(Take(), (Calls{"create for wardrobe", "init", "leave IapScreen", "show", "closed"}));
    BuyIapControl::CloseIapScreen();
    Settle(100ms);
    EXPECT_EQ(Take(), (Calls{"hide", "callback", "enter IapScreen", "closed"}));

    // With dontLeaveGameState set, no leave or enter appears around this screen.
    auto third = Open(false, true);
    Settle(0ms);
    ASSERT_NE(Screen(), nullptr);
    m_factory->logic->closeView();   // the logic asks to close; the game screen was kept
    Settle(100ms);
    EXPECT_EQ(Take(), (Calls{"create for wardrobe", "init", "show", "hide", "callback", "closed"}));
}

// A screen that cannot be built fails its request, leaves the game screen alone and
// frees the slot for the next request.
TEST_F(BuyIapControlTest, FailingScreen_KeepsReasonsPairedAndTheSlotFree)
{
    // Creation throws before anything is logged, so there is no leave without an enter.
    m_factory->failCreation = true;
    auto failing = Open();
    Settle(0ms);
    EXPECT_EQ(Take(), Calls{});
    m_factory->failCreation = false;

    BuyIapControl::InitLogic(nullptr);
    int shown = 0;
    // The co_return makes the lambda a coroutine that returns a task, and the throw happens inside
    // it. The log then shows the game screen left and entered again.
    BuyIapControl::SetPresenter([&shown](const std::string&, bool, BuyIapControl::OnHide) -> QCoro::Task<> {
        ++shown;
        throw std::runtime_error("screen broke");
        co_return;
    });
    auto broken = Open();
    Settle(0ms);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Take(), (Calls{"leave IapScreen", "enter IapScreen"}));
    BuyIapControl::SetPresenter(nullptr);
    BuyIapControl::InitLogic(m_factory);

    // A normal request afterwards still shows a screen: neither failure kept the single screen's
    // slot.
    auto working = Open();
    Settle(0ms);
    EXPECT_NE(Screen(), nullptr);
    BuyIapControl::CloseIapScreen();
    Settle(100ms);
}

TEST_F(BuyIapControlTest, NoLogic_ShowsNothing)
{
    // Without logic, no screen appears and the request completes at once, with no leave or enter.
    BuyIapControl::InitLogic(nullptr);
    auto task = Open();
    Settle(0ms);
    EXPECT_EQ(Take(), Calls{"closed"});
}

TEST_F(BuyIapControlTest, SlideIn_ComesUpFromBelowAndLeavesTheSameWay)
{
    auto task = Open(true);
    Settle(0ms);
    auto* screen = Screen();
    ASSERT_NE(screen, nullptr);
    // The screen starts SlideDistance below and reaches 0 after 300 ms. Closing moves it down
    // again: still shown at 150 ms, gone at 300.
    EXPECT_DOUBLE_EQ(Runtime::Xaml::RenderTransform::Translate(screen).Y(), BuyIapControl::SlideDistance);
    Settle(300ms);
    EXPECT_DOUBLE_EQ(Runtime::Xaml::RenderTransform::Translate(screen).Y(), 0.0);

    screen->Close();
    Settle(150ms);
    EXPECT_GT(Runtime::Xaml::RenderTransform::Translate(screen).Y(), 0.0);
    EXPECT_NE(Screen(), nullptr);
    Settle(150ms);
    EXPECT_EQ(Screen(), nullptr);
}

// The back key closes the screen only while no other modal view lies above it.
TEST_F(BuyIapControlTest, BackKey_ClosesOnlyTheTopModalView)
{
    auto task = Open();
    Settle(100ms);
    auto* screen = Screen();
    ASSERT_NE(screen, nullptr);
    // A plain grid shown modally above the screen takes the first back request.
    auto above = std::make_shared<Runtime::Xaml::Grid>();
    NavigationManager::ShowAsModal(above);
    Settle(0ms);
    AppWindow().RequestBack();   // closes the view above
    Settle(100ms);
    EXPECT_EQ(Screen(), screen);
    AppWindow().RequestBack();
    Settle(100ms);
    EXPECT_EQ(Screen(), nullptr);
}

TEST_F(BuyIapControlTest, ChildMode_TheLockDecides)
{
    ParloraApplicationSettings::SetIsChildMode(true);
    // With Failed, the request ends with false and no screen. With Success, the screen shows and
    // the result waits for it to close.
    for (const auto answer : {ChildLockResult::Failed, ChildLockResult::Success}) {
        Veltrix::XAML::ChildLockControl::SetPresenter([answer]() -> QCoro::Task<ChildLockResult> {
            co_return answer;
        });
        std::optional<bool> result;
        auto task = OpenWithCheck(result);
        Settle(0ms);
        if (answer == ChildLockResult::Failed) {
            EXPECT_EQ(result, false);
            EXPECT_EQ(Screen(), nullptr);
            continue;
        }
        ASSERT_NE(Screen(), nullptr);
        EXPECT_FALSE(result) << "completes only once the screen has closed";
        Screen()->CloseButtonPressed();
        Settle(100ms);
        EXPECT_EQ(result, true);
    }
}

TEST_F(BuyIapControlTest, Screenshots)
{
    auto task = Open();
    Settle(100ms);
    ASSERT_NE(Screen(), nullptr);
    // The no-items message is turned on for the shots.
    Screen()->SetShowNoItemsMessage(true);
    EXPECT_TRUE(Screen()->ShowNoItemsMessage());
    ShootBothSizes("pack_purchase", [](const QImage& shot) { EXPECT_FALSE(shot.isNull()); });
    BuyIapControl::CloseIapScreen();
    Settle(100ms);
}

} // namespace
} // namespace UiTests
