/*
 * Drives the sample dialog's visual state groups. Each group keeps its own current state, a
 * transition animates under the fixture's virtual clock, and an unknown state name is refused.
 */
#include "tests/xaml/XamlTestSupport.h"

using namespace std::chrono_literals;

namespace XamlTests {
namespace {

class VisualStateTest : public XamlTest {};

TEST_F(VisualStateTest, TwoGroups_HoldOneStateEach)
{
    SampleDialog dialog;

    EXPECT_TRUE(dialog.GoToState("phone", false));
    EXPECT_TRUE(dialog.GoToState("Dimmed", false));
    EXPECT_TRUE(dialog.GoToState("desktop", false));

    EXPECT_EQ(dialog.CurrentState("DeviceType"), "desktop");
    EXPECT_EQ(dialog.CurrentState("Emphasis"), "Dimmed");
    EXPECT_DOUBLE_EQ(dialog.Title->opacity(), 0.25) << "without transitions the state applies at once";
}

TEST_F(VisualStateTest, WithTransitions_TheStateAnimatesInVirtualTime)
{
    auto dialog = std::make_shared<SampleDialog>();
    Show(dialog);

    dialog->GoToState("Dimmed", true);
    EXPECT_DOUBLE_EQ(dialog->Title->opacity(), 1.0);
    Advance(100ms);
    // Opacity runs from 1.0 to 0.25, so halfway is 1.0 - 0.75 / 2 = 0.625; 210 ms in total passes
    // the end, and the value is then exact.
    EXPECT_NEAR(dialog->Title->opacity(), 0.625, 0.02) << "half of the 200 ms transition";
    Advance(110ms);
    EXPECT_DOUBLE_EQ(dialog->Title->opacity(), 0.25);
}

TEST_F(VisualStateTest, UnknownState_IsRefusedAndChangesNothing)
{
    SampleDialog dialog;
    dialog.GoToState("phone", false);

    EXPECT_FALSE(dialog.GoToState("Tablet", true));
    EXPECT_EQ(dialog.CurrentState("DeviceType"), "phone");
    // An unknown group gives an empty state name rather than an error.
    EXPECT_EQ(dialog.CurrentState("NoSuchGroup"), "");
}

} // namespace
} // namespace XamlTests
