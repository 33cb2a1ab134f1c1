/*
 * Tests the mini-game panel and the page that hosts a control, using the dialog fixture. Each test
 * shows a panel with MinigameDialog::Show and runs the fixture's clock with Settle. It then checks
 * the navigator's root popup, the icons left in a panel and m_touch, which records each touch stop
 * and start as a "stop <reason>" or "start <reason>" string. Tests hide what they show so that the
 * next test starts with no popup.
 */
#include "DialogTestFixture.h"

#include "Parlora/Veltrix/XAML/MemoryDebugLabel.h"
#include "Parlora/Veltrix/XAML/MinigameDialog.h"
#include "Parlora/Veltrix/XAML/NewPage.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementFactory.h"
#include "runtime/xaml/Window.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::Navigation::NavigationManager;
using Veltrix::XAML::MinigameDialog;
using Veltrix::XAML::NewPage;
using Icons = std::vector<std::shared_ptr<QQuickItem>>;
using Strings = std::vector<std::string>;

class MinorPagesTest : public DialogTest {
protected:
    // Builds an 80 x 80 rounded Rectangle in the given colour, which gives each panel distinct
    // icons without loading pictures.
    static std::shared_ptr<QQuickItem> Icon(const char* colour)
    {
        auto icon = Runtime::Xaml::ElementFactory::Create("Rectangle");
        icon->setProperty("color", QColor(colour));
        icon->setProperty("radius", 20);
        icon->setWidth(80);
        icon->setHeight(80);
        return icon;
    }
    // Counts the children of the panel's IconPlaceholder element, so a test can see whether a
    // panel that is still alive has had its icons taken away.
    static int IconCount(MinigameDialog& panel)
    {
        return static_cast<int>(panel.GetElement<QQuickItem>("IconPlaceholder")->childItems().size());
    }
};

// A second panel empties the first and lies over it; hiding twice restarts touches once.
TEST_F(MinorPagesTest, Minigame_SecondPanelEmptiesTheFirst_HideOnce)
{
    auto shown = MinigameDialog::Show({Icon("#e06666"), Icon("#6fa8dc")}, {"Race", "Puzzle"});
    Settle(0ms);
    const auto first = MinigameDialog::Dialog();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NavigationManager::RootPopup(), first.get());
    EXPECT_EQ(IconCount(*first), 2);

    auto again = MinigameDialog::Show({Icon("#93c47d")}, {"Memory"});
    // The 300 ms let the second panel appear and the first one be emptied before either is
    // checked.
    Settle(300ms);
    const auto second = MinigameDialog::Dialog();
    EXPECT_NE(second, first);
    // The first panel still exists but holds no icons once the second has been shown.
    EXPECT_EQ(IconCount(*first), 0);
    EXPECT_EQ(NavigationManager::RootPopup(), second.get());

    // Hide is called twice on purpose: the expected log below has a single start, so the second
    // call must not start the touches again.
    second->Hide();
    second->Hide();
    Settle(300ms);
    EXPECT_EQ(NavigationManager::RootPopup(), first.get()) << "the first panel stays until tapped";
    // One stop for each of the two shows, then one start from hiding the second panel, even though
    // the first panel is still the root popup.
    EXPECT_EQ(m_touch, (Strings{"stop " + std::string(MinigameDialog::TouchReason), "stop " + std::string(MinigameDialog::TouchReason),
                                "start " + std::string(MinigameDialog::TouchReason)}));
    // Hides the first panel so that no popup is carried into the next test.
    first->Hide();
}

TEST_F(MinorPagesTest, Minigame_TapOnTheBackdropHidesIt)
{
    auto shown = MinigameDialog::Show({Icon("#e06666")}, {"Race"});
    Settle(300ms);
    // A QPointer clears itself when its item is destroyed, so the check further down can prove
    // that the panel was deleted and not just taken off the screen.
    QPointer<QQuickItem> panel = MinigameDialog::Dialog().get();
    ASSERT_NE(panel, nullptr);
    UpdateLayout();
    // Point (5, 5) of PopupGrid, mapped to scene coordinates, is the tap position used for this
    // backdrop test.
    const QPointF corner = panel->findChild<QQuickItem*>("PopupGrid")->mapToScene(QPointF(5, 5));
    Press(nullptr, corner);
    Release(nullptr, corner);
    Settle(300ms);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    EXPECT_EQ(panel, nullptr);
    // Exactly one stop and one start: the tap restarts the touches once.
    EXPECT_EQ(m_touch.size(), 2U);
}

// Fewer captions than icons is a fault of the caller: nothing is shown, and the log says
// so as an error with its stack.
TEST_F(MinorPagesTest, Minigame_FewerCaptionsThanIcons_ShowsNothing)
{
    // Captures at WARN level so that the expected ERROR line is kept.
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::WARN);
    auto shown = MinigameDialog::Show({Icon("#e06666"), Icon("#6fa8dc")}, {"Race"});
    Settle(0ms);
    // The returned task still completes, so a caller that awaits it does not hang when nothing is
    // shown.
    EXPECT_TRUE(shown.isReady());
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    EXPECT_TRUE(m_touch.empty());
    const auto errors = log.LinesStartingWith("ERROR ");
    ASSERT_EQ(errors.size(), 1u) << log.Text();
    EXPECT_NE(errors[0].find("#MinigameDialog -- The mini-game panel was not shown <std::out_of_range"), std::string::npos)
        << errors[0];
    // Lines that begin with three spaces are the stack trace that follows the error.
    EXPECT_FALSE(log.LinesStartingWith("   ").empty()) << "no stack:\n" << log.Text();
}

// A panel the navigator takes away (the back key, leaving the page) gives the touches
// back, once, like a tap on it.
TEST_F(MinorPagesTest, Minigame_TakenAwayByTheNavigator_GivesTouchesBack)
{
    const Strings stopped{"stop " + std::string(MinigameDialog::TouchReason)};
    // A panel that is taken away must give this exact pair: the stop from showing it and one
    // start.
    const Strings restarted{"stop " + std::string(MinigameDialog::TouchReason), "start " + std::string(MinigameDialog::TouchReason)};

    auto shown = MinigameDialog::Show({Icon("#e06666")}, {"Race"});
    Settle(300ms);
    ASSERT_NE(NavigationManager::RootPopup(), nullptr);
    AppWindow().RequestBack();
    Settle(300ms);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    // std::exchange also empties m_touch, so the next step is checked on its own.
    EXPECT_EQ(std::exchange(m_touch, {}), restarted);

    auto again = MinigameDialog::Show({Icon("#6fa8dc")}, {"Puzzle"});
    Settle(300ms);
    EXPECT_EQ(m_touch, stopped);
    // Navigating to a new DialogHostPage takes away the panel shown on the old page.
    NavigationManager::NavigateTo(Veltrix::Navigation::PageType::Of<DialogHostPage>(), std::nullopt);
    Settle(300ms);
    EXPECT_EQ(std::exchange(m_touch, {}), restarted);

    // With no page to show it on, the panel never stops the touches for good.
    NavigationManager::Reset();
    auto nowhere = MinigameDialog::Show({Icon("#93c47d")}, {"Memory"});
    Settle(300ms);
    EXPECT_TRUE(m_touch.empty() || m_touch == restarted) << testing::PrintToString(m_touch);
}

TEST_F(MinorPagesTest, NewPage_HostsTheControl_CloseButtonOnlyWhenAsked)
{
    auto control = Icon("#ffd966");
    NewPage::Show(control, false);
    Settle(0ms);
    // The cast gives nullptr if the current page is not a NewPage, and the ASSERT stops the test
    // in that case.
    auto* page = dynamic_cast<NewPage*>(NavigationManager::CurrentPage());
    ASSERT_NE(page, nullptr);
    // The hosted control itself, not a copy, becomes the first child of RootGrid.
    EXPECT_EQ(page->GetElement<QQuickItem>("RootGrid")->childItems().front(), control.get());
    EXPECT_EQ(Element::GetVisibility(page->GetElement<QQuickItem>("CloseButtonElement")), Visibility::Collapsed);

    NewPage::Show(Icon("#ffd966"), true);
    Settle(0ms);
    page = dynamic_cast<NewPage*>(NavigationManager::CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Element::GetVisibility(page->GetElement<QQuickItem>("CloseButtonElement")), Visibility::Visible);
    // Pressing close navigates away: two pages remain on the stack, and the current page is no
    // longer this NewPage.
    page->ClosePressed();
    Settle(0ms);
    EXPECT_EQ(NavigationManager::PageStack().size(), 2U);
    EXPECT_NE(dynamic_cast<NewPage*>(NavigationManager::CurrentPage()), page);

    // Only checks that the start and stop calls on a bare label return without error.
    Veltrix::XAML::MemoryDebugLabel label;   // only its markup: nothing to start or stop
    label.StartMemoryDebugging();
    label.StopMemoryDebugging();
}

TEST_F(MinorPagesTest, Screenshots)
{
    auto shown = MinigameDialog::Show({Icon("#e06666"), Icon("#6fa8dc"), Icon("#93c47d")}, {"Race", "Puzzle game", "Memory"});
    Settle(300ms);
    // ShootBothSizes takes a shot at each of its two sizes; the callback only checks that an image
    // was produced.
    ShootBothSizes("minigame_panel", [](const QImage& shot) { EXPECT_FALSE(shot.isNull()); });
    MinigameDialog::Dialog()->Hide();
    Settle(300ms);
}

} // namespace
} // namespace UiTests
