/*
 * Drives the switch, rectangle button and info button through simulated pointer input and advanced
 * time, checking visual states, delayed notifications, and what the info button's menu and child
 * mode do. Each fixture builds its control in SetUp, pins it to the top-left with Start alignments
 * so the hard-coded pointer points land inside it, and shows it before any input. The info fixture
 * puts in fake presenters for the info menu that count openings and return finished or failing
 * tasks. Its TearDown clears the presenter, app manager, game screen host and settings, so no test
 * carries state into the next.
 */
#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "Parlora/Veltrix/UI/InfoButton.h"
#include "Parlora/Veltrix/UI/RectangleButton.h"
#include "Parlora/Veltrix/UI/SwitchButton.h"
#include "Parlora/Veltrix/XAML/Info.h"
#include "Parlora/Veltrix/XAML/PopupNotification.h"
#include "UiControlsFixture.h"

#include "appframework/AppManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "runtime/xaml/Canvas.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementFactory.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::UI::SwitchButton;

// A presenter task that fails with a standard exception. The co_return makes this a coroutine, so
// the throw goes to the task's promise instead of out of the call.
QCoro::Task<> MenuFails()
{
    throw std::runtime_error("the menu broke");
    co_return;
}
// The same failure, but with an int, to check that the button also copes with exceptions not
// derived from std::exception.
QCoro::Task<> MenuFailsOddly()
{
    throw 42;   // not a standard exception
    co_return;
}

class SwitchButtonTest : public UiControlsTest {
protected:
    // The fixed 100 by 40 size and Start alignments keep the switch where the points (10, 20) fall
    // inside it. Each StateChanged raise bumps Changes, which the tests read to see when and how
    // often the switch reported.
    void SetUp() override
    {
        UiControlsTest::SetUp();
        Switch = std::make_shared<SwitchButton>();
        Switch->setWidth(100);
        Switch->setHeight(40);
        Element::SetHorizontalAlignment(Switch.get(), Element::Start);
        Element::SetVerticalAlignment(Switch.get(), Element::Start);
        Switch->StateChanged.connect([this](SwitchButton*) { ++Changes; });
        Show(Switch);
    }
    // The handle is the named template part that moves while dragging; its Canvas.Left is the
    // place the drag test checks.
    QQuickItem* Handle() const { return Switch->FindName<QQuickItem>("handle"); }
    // Presses at (10, 20) and moves right by `by` in four equal steps without releasing; for
    // example, by 30 gives x = 17.5, 25, 32.5, 40. The caller releases, so it can inspect the
    // handle first.
    void Drag(double by)
    {
        Press(Switch.get(), {10, 20});
        for (int step = 1; step <= 4; ++step)
            MoveTo(Switch.get(), {10 + by * step / 4, 20});
    }

    std::shared_ptr<SwitchButton> Switch;
    int Changes = 0;
};

// The state and the visual state flip at once on the click, while StateChanged arrives only after
// 10 ms. There is nothing at 9 ms, one raise at 10 ms, and no repeat 100 ms later.
TEST_F(SwitchButtonTest, ATapTogglesOnceAndTellsTenMillisecondsLater)
{
    Click(Switch.get(), {10, 20});
    EXPECT_TRUE(Switch->State());
    EXPECT_EQ(Switch->CurrentState("SwitchStates"), "On");
    Advance(9ms);
    EXPECT_EQ(Changes, 0);
    Advance(1ms);
    EXPECT_EQ(Changes, 1);
    Advance(100ms);
    EXPECT_EQ(Changes, 1);
}

TEST_F(SwitchButtonTest, ADragDecidesByTheHandlesPlace)
{
    struct Case {
        double by;
        double handleAt;
        bool on;
        int changes;
    };
    // Each case gives the drag distance, the handle's Canvas.Left before release, the final state
    // and the number of raises. A drag of 30 leaves the handle at 30 and turns the switch on. A
    // drag of 20 leaves it at 20, off and silent. A drag of 80 stops the handle at 50 and turns it
    // on.
    const Case cases[] = {{30, 30, true, 1}, {20, 20, false, 0}, {80, 50, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by);
        // Each case starts from off with a fresh count, because the previous case may have turned
        // the switch on.
        Switch->SetState(false);
        Changes = 0;
        Drag(c.by);
        EXPECT_EQ(Runtime::Xaml::Canvas::GetLeft(Handle()), c.handleAt);
        Release(Switch.get(), {10 + c.by, 20});
        // Lets the 10 ms notification delay pass before the raises are counted.
        Advance(10ms);
        EXPECT_EQ(Switch->State(), c.on);
        EXPECT_EQ(Changes, c.changes);
    }
}

// The switch is taken out of the tree and its pointer dropped inside the 10 ms delay. The
// fixture's handler would still count a raise, yet Changes stays 0.
TEST_F(SwitchButtonTest, ASwitchGoneBeforeTheDelayRaisesNothing)
{
    Click(Switch.get(), {10, 20});
    Element::RemoveFromParent(Switch.get());
    Switch.reset();
    Advance(10ms);
    EXPECT_EQ(Changes, 0);
}

class RectangleButtonTest : public UiControlsTest {};

// The button is Pressed only while the pointer stays inside it. A release returns it to Normal,
// and moving out to x = 200, past the 80 wide button, drops it to Normal before any release.
TEST_F(RectangleButtonTest, ShowsPressedWhileHeld)
{
    auto button = std::make_shared<Veltrix::UI::RectangleButton>();
    button->Text = "OK";
    button->setWidth(80);
    button->setHeight(40);
    Element::SetHorizontalAlignment(button.get(), Element::Start);
    Element::SetVerticalAlignment(button.get(), Element::Start);
    Show(button);
    Press(button.get(), {10, 10});
    EXPECT_EQ(button->CurrentState("CommonStates"), "Pressed");
    Release(button.get(), {10, 10});
    EXPECT_EQ(button->CurrentState("CommonStates"), "Normal");
    Press(button.get(), {10, 10});
    MoveTo(button.get(), {200, 10});
    EXPECT_EQ(button->CurrentState("CommonStates"), "Normal");
    Release(button.get(), {200, 10});
}

class InfoButtonTest : public UiControlsTest {
protected:
    // Settings are reset and a game screen host is installed before the button exists, since the
    // tests check the game state around the menu. The fake presenter counts openings and returns
    // an already finished task.
    void SetUp() override
    {
        UiControlsTest::SetUp();
        ParloraApplicationSettings::ResetProperties();
        Veltrix::Core::AppManager::InstallGameScreenHost();
        Veltrix::XAML::Info::SetPresenter([this] {
            ++MenuShown;
            return Done();
        });
        Button = std::make_shared<Veltrix::UI::InfoButton>();
        Button->setWidth(60);
        Button->setHeight(60);
        Element::SetHorizontalAlignment(Button.get(), Element::Start);
        Element::SetVerticalAlignment(Button.get(), Element::Start);
        // A 60 by 60 solid blue picture is written into the private package, so the button has a
        // real source to load.
        Button->SetSource(WriteFilled("info.png", {60, 60}, Qt::blue));
        Show(Button);
    }
    // The presenter is cleared first, because its lambda captures this. Then the app manager, host
    // and settings are reset before the base fixture tears down.
    void TearDown() override
    {
        Veltrix::XAML::Info::SetPresenter(nullptr);
        Veltrix::Core::AppManager::ResetInstance();
        Veltrix::UI::GameScreenHost::Install({});
        ParloraApplicationSettings::ResetProperties();
        UiControlsTest::TearDown();
    }

    std::shared_ptr<Veltrix::UI::InfoButton> Button;
    int MenuShown = 0;
};

// In child mode a click toggles the extra element's visibility instead of opening the menu.
// SetChildModeOffUI itself makes the collapsed element visible.
TEST_F(InfoButtonTest, InChildModeTogglesTheControlAndNeverOpensTheMenu)
{
    ParloraApplicationSettings::SetIsChildMode(true);
    auto childModeOff = Runtime::Xaml::ElementFactory::Create("Rectangle");
    Element::SetVisibility(childModeOff.get(), Runtime::Xaml::Visibility::Collapsed);
    Button->SetChildModeOffUI(childModeOff.get());
    EXPECT_EQ(Element::GetVisibility(childModeOff.get()), Runtime::Xaml::Visibility::Visible);

    Click(Button.get(), {10, 10});
    EXPECT_EQ(Element::GetVisibility(childModeOff.get()), Runtime::Xaml::Visibility::Collapsed);
    Click(Button.get(), {10, 10});
    EXPECT_EQ(Element::GetVisibility(childModeOff.get()), Runtime::Xaml::Visibility::Visible);
    Advance(500ms);
    EXPECT_EQ(MenuShown, 0);
}

// The menu opens 200 ms after the first click: two quick clicks give one opening at 200 ms and
// none later. A later single click opens it again, once the first menu is done.
TEST_F(InfoButtonTest, TwoQuickPressesOpenTheMenuOnce)
{
    Click(Button.get(), {10, 10});
    Click(Button.get(), {10, 10});
    Advance(199ms);
    EXPECT_EQ(MenuShown, 0);
    Advance(1ms);
    EXPECT_EQ(MenuShown, 1);
    Advance(500ms);
    EXPECT_EQ(MenuShown, 1);

    Click(Button.get(), {10, 10});
    Advance(200ms);
    EXPECT_EQ(MenuShown, 2) << "the menu opens again once it closed";
}

// While the menu runs the game state is off. Even when the menu task throws, the game state is
// back on once the menu has had its 200 ms.
TEST_F(InfoButtonTest, AFailingMenuGivesTheGameScreenBack)
{
    Veltrix::XAML::Info::SetPresenter([] {
        EXPECT_FALSE(Veltrix::Core::AppManager::InGameState()) << "the menu covers the game screen";
        return MenuFails();
    });
    Click(Button.get(), {10, 10});
    Advance(200ms);
    EXPECT_TRUE(Veltrix::Core::AppManager::InGameState());
}

TEST_F(InfoButtonTest, AFailingMenuLeavesTheButtonWorking)
{
    // This runs once with a std::exception and once with a thrown int. In each run a failed menu
    // does not stop the next click from opening it, so the count is two and the game state is
    // restored.
    for (const bool standard : {true, false}) {
        int opened = 0;
        Veltrix::XAML::Info::SetPresenter([&opened, standard] {
            ++opened;
            return standard ? MenuFails() : MenuFailsOddly();
        });
        Click(Button.get(), {10, 10});
        Advance(200ms);
        Click(Button.get(), {10, 10});
        Advance(200ms);
        EXPECT_EQ(opened, 2) << "standard exception: " << standard;
        EXPECT_TRUE(Veltrix::Core::AppManager::InGameState());
    }
}

// Turning child mode on inside the menu leads to one popup notification afterwards, lasting 10000
// ms. Turning it off leads to none. The bubble presenter records only the duration, as text.
TEST_F(InfoButtonTest, ChildModeTurnedOnInTheMenuShowsTheBubbleAfterwards)
{
    std::vector<std::string> bubbles;
    Veltrix::XAML::PopupNotification::SetPresenter([&bubbles](const std::string&, std::int32_t durationMs) {
        bubbles.push_back(std::to_string(durationMs));
        return Done();
    });
    Veltrix::XAML::Info::SetPresenter([] {
        ParloraApplicationSettings::SetIsChildMode(true);
        return Done();
    });
    Click(Button.get(), {10, 10});
    Advance(200ms);
    EXPECT_EQ(bubbles, std::vector<std::string>{"10000"});

    // Turning it off inside the menu shows nothing.
    Veltrix::XAML::Info::SetPresenter([] {
        ParloraApplicationSettings::SetIsChildMode(false);
        return Done();
    });
    Click(Button.get(), {10, 10});
    Advance(200ms);
    EXPECT_EQ(bubbles.size(), 1u);
    // This presenter captures the local vector and is not cleared by TearDown, so it is cleared
    // here.
    Veltrix::XAML::PopupNotification::SetPresenter(nullptr);
}

} // namespace
} // namespace UiTests
