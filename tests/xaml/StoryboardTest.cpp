/*
 * Tests for Storyboard animations driven by the test fixture's virtual clock. Each test animates a
 * property of an element shown in SetUp and moves time forward with Advance, so values are checked
 * at exact moments instead of after real waits. BeginAfter starts a storyboard from a coroutine
 * after a Runtime::Delay, which shows that delays and animations run on the same clock.
 */
#include "tests/xaml/XamlTestSupport.h"

#include "runtime/tasks/Delay.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/RenderTransform.h"
#include "runtime/xaml/Storyboard.h"

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

namespace XamlTests {
namespace {

using namespace Runtime::Xaml;

// Waits on the runtime's delay, then starts the storyboard; the caller keeps the returned task in
// a local.
QCoro::Task<> BeginAfter(std::chrono::milliseconds delay, Storyboard& storyboard)
{
    co_await Runtime::Delay(delay);
    storyboard.Begin();
}

class StoryboardTest : public XamlTest {
protected:
    void SetUp() override
    {
        XamlTest::SetUp();
        // Shows the element before each test so its animations run in a window.
        Show(m_element);
    }

    std::shared_ptr<QQuickItem> m_element = std::make_shared<QQuickItem>();
};

TEST_F(StoryboardTest, Fade_RunsInVirtualTimeAndCompletesOnce)
{
    m_element->setOpacity(0);
    Storyboard fade;
    fade.AddDoubleAnimation(m_element.get(), "opacity", 0.0, 1.0, 300ms);
    int completed = 0;
    fade.Completed.connect([&] { ++completed; });

    fade.Begin();
    Advance(150ms);
    // Linear from 0 to 1 over 300ms, so half way at 150ms.
    EXPECT_NEAR(m_element->opacity(), 0.5, 0.01);
    EXPECT_TRUE(fade.IsRunning());
    Advance(150ms);
    EXPECT_DOUBLE_EQ(m_element->opacity(), 1.0);
    Advance(100ms);
    // The extra 100ms past the end must not raise Completed again.
    EXPECT_EQ(completed, 1);
}

TEST_F(StoryboardTest, Easing_AndStartingFromTheCurrentValue)
{
    m_element->setOpacity(0.4);
    Storyboard fade;
    // No start value: the animation starts from the current 0.4.
    fade.AddDoubleAnimation(m_element.get(), "opacity", std::nullopt, 0.0, 200ms, QEasingCurve::InQuad);

    fade.Begin();
    Advance(100ms);
    // An InQuad ease at half time has covered 0.5 squared = 0.25 of the way.
    EXPECT_NEAR(m_element->opacity(), 0.4 - 0.4 * 0.25, 0.01) << "a quadratic ease-in has a quarter of the way at half time";
}

TEST_F(StoryboardTest, Stop_KeepsTheValueWithoutCompleting)
{
    auto translate = RenderTransform::SetTranslate(m_element.get(), 0, 0);
    Storyboard slide;
    slide.AddDoubleAnimation(translate.Object(), "x", 0.0, 100.0, 100ms);
    bool completed = false;
    slide.Completed.connect([&] { completed = true; });

    slide.Begin();
    Advance(40ms);
    slide.Stop();
    Advance(100ms);

    // 40ms into a 100ms slide from 0 to 100 gives about 40, and Stop keeps that value.
    EXPECT_NEAR(translate.X(), 40, 1);
    EXPECT_FALSE(completed);
    EXPECT_NEAR(m_element->mapToScene({0, 0}).x(), 40, 1) << "the render transform moves the element";
}

TEST_F(StoryboardTest, CompletedHandler_MayDropTheStoryboard)
{
    auto fade = std::make_unique<Storyboard>();
    fade->AddDoubleAnimation(m_element.get(), "opacity", 1.0, 0.0, 50ms);
    // The handler destroys the storyboard that is raising Completed.
    fade->Completed.connect([&] { fade.reset(); });

    fade->Begin();
    Advance(100ms);

    EXPECT_EQ(fade, nullptr);
}

// A delay and an animation started after it share the one virtual clock.
TEST_F(StoryboardTest, StoryboardBegunAfterADelay_StartsAtThatTime)
{
    Storyboard fade;
    fade.AddDoubleAnimation(m_element.get(), "opacity", 0.0, 1.0, 100ms);
    // The storyboard begins at 200ms and its 100ms fade is half done by 250ms.
    auto task = BeginAfter(200ms, fade);

    Advance(250ms);

    EXPECT_NEAR(m_element->opacity(), 0.5, 0.02);
}

// The clock's animation driver rests while nothing animates: a long wait costs no ticks,
// and a storyboard begun in the middle of it still starts at its own time.
TEST_F(StoryboardTest, LongWaitWithNothingAnimating_HoldsNoTickYetAStoryboardBegunWithinItStartsOnTime)
{
    Advance(10ms);
    // No timer stays pending while nothing animates.
    ASSERT_EQ(Clock().PendingTimers(), 0u) << "an idle driver ticks through every millisecond";

    Storyboard fade;
    fade.AddDoubleAnimation(m_element.get(), "opacity", 0.0, 1.0, 100ms);
    auto task = BeginAfter(std::chrono::hours(5), fade);
    // The fade begins after 5 hours and is 50ms into its 100ms run.
    Advance(std::chrono::hours(5) + 50ms);
    EXPECT_NEAR(m_element->opacity(), 0.5, 0.02);
    Advance(60ms);
    EXPECT_DOUBLE_EQ(m_element->opacity(), 1.0);

    Advance(10ms);
    EXPECT_EQ(Clock().PendingTimers(), 0u) << "the driver rests again once the storyboard completed";
}

} // namespace
} // namespace XamlTests
