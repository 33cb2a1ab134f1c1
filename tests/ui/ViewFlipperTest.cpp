/*
 * Checks how a flipper over the root panel swaps its current view. A sliding flip moves the new
 * view in from the right while the old one leaves to the left. A flip with no animation shows the
 * new view at once but still collapses the old one later. Both tests drive time with Advance, so
 * positions are read at fixed points of a 300 ms flip.
 */
#include "Parlora/Veltrix/UI/ViewFlipper.h"
#include "UiControlsFixture.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementFactory.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/RenderTransform.h"

#include <gtest/gtest.h>

#include <chrono>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::RenderTransform;
using Runtime::Xaml::Visibility;
using Veltrix::UI::ViewFlipper;

class ViewFlipperTest : public UiControlsTest {
protected:
    std::shared_ptr<QQuickItem> View()
    {
        // Each call makes a fresh Rectangle, parents it to the root panel and returns it to the
        // test.
        auto view = Runtime::Xaml::ElementFactory::Create("Rectangle");
        Element::AppendChild(&RootPanel(), view);
        return view;
    }
};

TEST_F(ViewFlipperTest, SlidesTheNewViewInAndTheOldOneOut)
{
    auto first = View();
    auto second = View();
    ViewFlipper flipper(&RootPanel(), 480, 800);
    flipper.SetCurrentView(first.get());

    flipper.FlipToView(second.get(), ViewFlipper::Animation::FromRight);
    EXPECT_EQ(flipper.CurrentView(), second.get());
    // The incoming view takes no input while it is still moving.
    EXPECT_FALSE(Element::IsHitTestVisible(second.get()));
    Advance(150ms);
    // Halfway through a 480-wide flip, the new view sits at 480 / 2 = 240 and the old one at -240,
    // each within 1.
    EXPECT_NEAR(RenderTransform::Translate(second.get()).X(), 240, 1);
    EXPECT_NEAR(RenderTransform::Translate(first.get()).X(), -240, 1);
    Advance(150ms);
    EXPECT_EQ(RenderTransform::Translate(second.get()).X(), 0);
    EXPECT_TRUE(Element::IsHitTestVisible(second.get()));
    // Once the flip ends, the old view is collapsed and has its hit testing back.
    EXPECT_EQ(Element::GetVisibility(first.get()), Visibility::Collapsed);
    EXPECT_TRUE(Element::IsHitTestVisible(first.get()));
}

TEST_F(ViewFlipperTest, NoneShowsTheViewAtOnce)
{
    auto first = View();
    auto second = View();
    Element::SetVisibility(second.get(), Visibility::Collapsed);
    ViewFlipper flipper(&RootPanel(), 480, 800);
    flipper.SetCurrentView(first.get());
    flipper.FlipToView(second.get(), ViewFlipper::Animation::None);
    EXPECT_EQ(Element::GetVisibility(second.get()), Visibility::Visible);
    EXPECT_EQ(RenderTransform::Translate(second.get()).X(), 0);
    // Even without animation, the old view stays visible until the 300 ms have passed.
    EXPECT_EQ(Element::GetVisibility(first.get()), Visibility::Visible);
    Advance(300ms);
    EXPECT_EQ(Element::GetVisibility(first.get()), Visibility::Collapsed);
}

} // namespace
} // namespace UiTests
