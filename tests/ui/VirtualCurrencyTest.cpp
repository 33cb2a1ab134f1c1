/*
 * Tests the coin counter button and overlay: number formatting by locale, and which instances
 * follow balance-change events from the event bus. It also covers how presses open the child lock
 * or the buy-pack screen through presenters the tests replace, and the counter's visibility and
 * markup styles. SetUp installs a game screen host. TearDown resets the locale, both presenters,
 * the app settings, the app manager and the host, so no global state carries into the next test.
 */
#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "Parlora/Veltrix/UI/VirtualCurrencyButton.h"
#include "Parlora/Veltrix/UI/VirtualCurrencyOverlay.h"
#include "Parlora/Veltrix/XAML/BuyIapControl.h"
#include "Parlora/Veltrix/XAML/ChildLockControl.h"
#include "UiControlsFixture.h"

#include "appframework/AppManager.h"
#include "economy/VirtualCurrency/VcaBalanceChangeEvent.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "runtime/tasks/Delay.h"
#include "runtime/xaml/Element.h"

#include <QCoreApplication>
#include <QLocale>
#include <stdexcept>
#include <gtest/gtest.h>

namespace UiTests {
namespace {

using Veltrix::Parlora::Events::CommonEvents;
using Veltrix::Parlora::Events::EventBus;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::Parlora::VirtualCurrency::VcaBalanceChangeEvent;
using Veltrix::UI::VirtualCurrencyButton;
using Veltrix::UI::VirtualCurrencyOverlay;

// Fake screens do their work before returning one of these (and `Done`): coroutine
// lambdas with captures are not safe with this compiler.
QCoro::Task<Veltrix::XAML::ChildLockResult> StaysUp()
{
    co_await Runtime::Delay(std::chrono::hours(1));   // the lock stays up for the test
    co_return Veltrix::XAML::ChildLockResult::Success;
}

QCoro::Task<> Fails()
{
    // The co_return makes this a coroutine, so the exception is held by the returned task and
    // comes out where that task is awaited, not inside the presenter call itself.
    throw std::runtime_error("the pack screen broke");
    co_return;
}

class VirtualCurrencyTest : public UiControlsTest {
protected:
    void SetUp() override
    {
        UiControlsTest::SetUp();
        Veltrix::Core::AppManager::InstallGameScreenHost();
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        Veltrix::XAML::ChildLockControl::SetPresenter(nullptr);
        Veltrix::XAML::BuyIapControl::SetPresenter(nullptr);
        ParloraApplicationSettings::ResetProperties();
        Veltrix::Core::AppManager::ResetInstance();
        Veltrix::UI::GameScreenHost::Install({});
        UiControlsTest::TearDown();
    }
    static void FireBalance(std::int32_t balance)
    {
        // Delivery to listeners waits for the event loop, so processEvents runs it before the
        // caller reads any text.
        EventBus::Instance().FireEvent(CommonEvents::VCA_BALANCE_CHANGED, VcaBalanceChangeEvent{balance, 0});
        QCoreApplication::processEvents();
    }
};

TEST_F(VirtualCurrencyTest, FormatsInTheCurrentLocale)
{
    struct Case {
        const char* text;
        const char* c;
        const char* german;
    };
    // Counts below 10000 pass through unchanged. From 10000 up they get one decimal and a k or M
    // suffix, so 12345 gives 12.3k, and the German locale uses a decimal comma instead.
    const Case cases[] = {{"", "", ""}, {"0", "0", "0"}, {"9999", "9999", "9999"}, {"10000", "10.0k", "10,0k"},
                          {"12345", "12.3k", "12,3k"}, {"10000000", "10.0M", "10,0M"}, {"-5", "-5", "-5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The default locale is process-wide, so it is set before each call and put back to C in
        // TearDown.
        QLocale::setDefault(QLocale::c());
        EXPECT_EQ(VirtualCurrencyOverlay::FormatNumberString(c.text), c.c);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(VirtualCurrencyOverlay::FormatNumberString(c.text), c.german);
    }
    EXPECT_THROW(VirtualCurrencyOverlay::FormatNumberString("many"), std::invalid_argument);
}

TEST_F(VirtualCurrencyTest, OnlyTheNewestListensAndNoneAfterItIsGone)
{
    auto first = std::make_shared<VirtualCurrencyButton>("5");
    auto second = std::make_unique<VirtualCurrencyButton>("7");
    auto overlay = std::make_unique<VirtualCurrencyOverlay>("1");
    FireBalance(42);
    // The first button keeps its own text, because only the newest button and the overlay take the
    // balance.
    EXPECT_EQ(first->NumberText(), "5");
    EXPECT_EQ(second->NumberText(), "42");
    EXPECT_EQ(overlay->NumberText(), "42");

    // A payload that is not a balance change leaves the shown number as it was.
    EventBus::Instance().FireEvent(CommonEvents::VCA_BALANCE_CHANGED, std::string("not a balance"));
    QCoreApplication::processEvents();
    EXPECT_EQ(second->NumberText(), "42");

    // Fired while a change is on its way to a button that is then destroyed.
    EventBus::Instance().FireEvent(CommonEvents::VCA_BALANCE_CHANGED, VcaBalanceChangeEvent{43, 42});
    // The queued change now targets destroyed objects, and the next processEvents must pass over
    // them without failing.
    second.reset();
    overlay.reset();
    EXPECT_NO_FATAL_FAILURE(FireBalance(44));
    EXPECT_EQ(first->NumberText(), "5");
}

TEST_F(VirtualCurrencyTest, TwoQuickPressesInChildModeOpenOneLock)
{
    ParloraApplicationSettings::SetIsChildMode(true);
    int locks = 0;
    int screens = 0;
    // The lock task stays pending for an hour, so the second click finds a lock already open and
    // does not start another. The buy screen is never reached.
    Veltrix::XAML::ChildLockControl::SetPresenter([&locks]() {
        ++locks;
        return StaysUp();
    });
    Veltrix::XAML::BuyIapControl::SetPresenter([&screens](const std::string&, bool, auto) {
        ++screens;
        return Done();
    });
    auto button = std::make_shared<VirtualCurrencyButton>("10");
    button->setWidth(160);
    button->setHeight(64);
    Show(button);
    Click(button.get(), {80, 30});
    Click(button.get(), {80, 30});
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(screens, 0);
}

// A pack screen that fails gives the game screen back, and the button opens it again.
TEST_F(VirtualCurrencyTest, AFailingPackScreenGivesTheGameScreenBack)
{
    int screens = 0;
    Veltrix::XAML::BuyIapControl::SetPresenter([&screens](const std::string&, bool, auto) {
        ++screens;
        // While the pack screen is up, the app is out of game state.
        EXPECT_FALSE(Veltrix::Core::AppManager::InGameState()) << "the screen covers the game screen";
        return Fails();
    });
    auto button = std::make_shared<VirtualCurrencyButton>("10");
    button->setWidth(160);
    button->setHeight(64);
    Show(button);
    Click(button.get(), {80, 30});
    // Lets the failed task finish so that game state is restored before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(screens, 1);
    EXPECT_TRUE(Veltrix::Core::AppManager::InGameState());
    Click(button.get(), {80, 30});
    // After the failure, the button accepts a new press and opens the screen again.
    EXPECT_EQ(screens, 2);
}

TEST_F(VirtualCurrencyTest, HideCounterCollapsesOnlyTheCounter)
{
    VirtualCurrencyButton button("3");
    button.SetHideCounter(true);
    EXPECT_TRUE(button.HideCounter());
    EXPECT_EQ(Runtime::Xaml::Element::GetVisibility(&button), Runtime::Xaml::Visibility::Visible);
    // Hidden wins over an explicit Visible set afterwards, and the counter setting alone never
    // collapses the button.
    button.SetHidden(true);
    button.SetVisibility(Runtime::Xaml::Visibility::Visible);
    EXPECT_EQ(Runtime::Xaml::Element::GetVisibility(&button), Runtime::Xaml::Visibility::Collapsed);
}

TEST_F(VirtualCurrencyTest, CoinStylesComeFromTheMarkup)
{
    VirtualCurrencyOverlay overlay("5", true);
    auto* label = overlay.FindName<QQuickItem>("NumberNinePatchButton");
    const double portrait = label->property("fontSize").toDouble();
    // Either coin style is accepted; the test checks only that one of them set the font size.
    EXPECT_TRUE(portrait == 24 || portrait == 20) << "one of the two coin styles applied";
    overlay.SetNumberLabelUri("ms-appx:///Pictures/label.9.png");
    EXPECT_EQ(overlay.NumberLabelUri(), "ms-appx:///Pictures/label.9.png");
}

} // namespace
} // namespace UiTests
