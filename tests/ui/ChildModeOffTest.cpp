#include "GateTestFixture.h"

#include "Parlora/Veltrix/UI/SwitchButton.h"
#include "Parlora/Veltrix/XAML/ChildLockControl.h"
#include "Parlora/Veltrix/XAML/ChildModeOff.h"

#include "platform/Parlora/ParloraApplicationSettings.h"
#include "runtime/tasks/Delay.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/LayoutEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::XAML::ChildLockResult;
using Veltrix::XAML::ChildModeOff;

// The lock the user leaves with `Answer` after 2 s.
ChildLockResult Answer = ChildLockResult::Unknown;
QCoro::Task<ChildLockResult> AnswersLater()
{
    co_await Runtime::Delay(2s);
    // Answer is read after the delay, so the value a case sets before tapping is the one returned.
    co_return Answer;
}

class ChildModeOffTest : public GateTest {
protected:
    void SetUp() override
    {
        GateTest::SetUp();
        ParloraApplicationSettings::SetIsChildMode(true);
        // Each lock request goes through this presenter, and Locks counts how many the overlay
        // asked for.
        Veltrix::XAML::ChildLockControl::SetPresenter([this]() {
            ++Locks;
            return AnswersLater();
        });
        Overlay = std::make_shared<ChildModeOff>();
        Element::SetVisibility(Overlay.get(), Visibility::Collapsed);
        Show(Overlay);
    }
    void TearDown() override
    {
        Overlay.reset();
        // Clears the presenter so it does not outlive this fixture's captured this into later
        // tests.
        Veltrix::XAML::ChildLockControl::SetPresenter(nullptr);
        GateTest::TearDown();
    }
    void TapSwitch()
    {
        UpdateLayout();
        Click(Overlay->Switch(), {10, 10});
        // The overlay reacts to the switch only after this delay, so the lock check that follows
        // needs it.
        Settle(10ms);   // the switch tells its change 10 ms after the tap
    }

    std::shared_ptr<ChildModeOff> Overlay;
    int Locks = 0;
};

TEST_F(ChildModeOffTest, TheLockDecidesWhetherTheSwitchChangesTheSetting)
{
    const struct {
        ChildLockResult answer;
        bool childMode;
    } cases[] = {{ChildLockResult::Success, false}, {ChildLockResult::Failed, true}, {ChildLockResult::Dismissed, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Each case starts again from child mode on and a visible overlay, whatever the previous
        // case left.
        ParloraApplicationSettings::SetIsChildMode(true);
        Element::SetVisibility(Overlay.get(), Visibility::Visible);
        Answer = c.answer;
        TapSwitch();
        EXPECT_TRUE(Overlay->IsChildLockOpen());
        // A second change while the lock is up (the switch told twice) opens no second lock.
        Overlay->Switch()->StateChanged(Overlay->Switch());
        // Lets the queued handling of the repeated notice run before time advances.
        Runtime::RunPendingUiActions();
        Settle(2s);
        EXPECT_FALSE(Overlay->IsChildLockOpen());
        EXPECT_EQ(ParloraApplicationSettings::IsChildMode(), c.childMode);
        // The switch is set back to match the setting when the lock does not pass.
        EXPECT_EQ(Overlay->Switch()->State(), c.childMode);
        Element::SetVisibility(Overlay.get(), Visibility::Collapsed);
    }
    // Three cases give three locks, one each, though each case notified the switch twice.
    EXPECT_EQ(Locks, 3);
}

TEST_F(ChildModeOffTest, HoldsTouchesWhileVisibleAndGivesThemBackWhenItGoes)
{
    Element::SetVisibility(Overlay.get(), Visibility::Visible);
    Element::SetVisibility(Overlay.get(), Visibility::Collapsed);
    Element::SetVisibility(Overlay.get(), Visibility::Visible);
    // The page drops the overlay while it is up.
    Element::RemoveFromParent(Overlay.get());
    Overlay.reset();
    const std::string reason = ChildModeOff::TouchReason;
    // Visible stops touches, Collapsed starts them, Visible stops them again, and destruction
    // starts them, all under the overlay's one reason.
    EXPECT_EQ(m_touch, (std::vector<std::string>{"stop " + reason, "start " + reason, "stop " + reason, "start " + reason}));
}

TEST_F(ChildModeOffTest, APressBesideTheBoxCollapsesItAndOneOnTheBoxDoesNot)
{
    Element::SetVisibility(Overlay.get(), Visibility::Visible);
    UpdateLayout();
    Click(Overlay->GetElement<QQuickItem>("DescriptionText"), {5, 5});
    EXPECT_EQ(Element::GetVisibility(Overlay.get()), Visibility::Visible);
    // A press 5 px above the overlay's bottom lies outside the box and collapses the overlay.
    Click(Overlay.get(), {5, Overlay->height() - 5});
    EXPECT_EQ(Element::GetVisibility(Overlay.get()), Visibility::Collapsed);
}

TEST_F(ChildModeOffTest, TheBoxSitsRightOnAWideScreenAndLeftOnATallOne)
{
    Element::SetVisibility(Overlay.get(), Visibility::Visible);
    auto* box = Overlay->GetElement<QQuickItem>("ChildOffViewBox");
    // 1280 x 800 is wider than tall and puts the box at the end; 400 x 700 is taller than wide and
    // puts it at the start.
    for (const auto& [width, height, side] : {std::tuple{1280, 800, Element::End}, std::tuple{400, 700, Element::Start}}) {
        Resize(width, height);
        UpdateLayout();
        Settle(10ms);
        // A second layout pass after the short settle picks up the alignment chosen on resize.
        UpdateLayout();
        EXPECT_EQ(Element::Properties(box).HorizontalAlignment(), side) << width << "x" << height;
    }
}

// Collapsed, as the page keeps it, the overlay's layout comes to rest: its offsets once
// followed its own height, which followed the offsets, and every pass shrank it again.
TEST_F(ChildModeOffTest, ACollapsedOverlayLeavesTheLayoutAtRest)
{
    UpdateLayout();
    const QSizeF size = Overlay->size();
    UpdateLayout();
    EXPECT_EQ(Overlay->size(), size);
    // No layout event is still waiting, so a collapsed overlay does not start another pass.
    EXPECT_FALSE(Runtime::Xaml::LayoutEvents::RaisePending());
    // Shown, it is laid out over the page as before.
    Element::SetVisibility(Overlay.get(), Visibility::Visible);
    UpdateLayout();
    EXPECT_GT(Overlay->height(), 100);
    EXPECT_GT(Overlay->GetElement<QQuickItem>("ChildOffViewBox")->height(), 0);
}

TEST_F(ChildModeOffTest, Screens)
{
    Element::SetVisibility(Overlay.get(), Visibility::Visible);
    Overlay->SetTopOffset(8);
    Overlay->SetRightOffset(64);   // beside the info button
    ShootBothSizes("child_mode_switch", [](const QImage& image) { EXPECT_FALSE(image.isNull()); });
}

} // namespace
} // namespace UiTests
