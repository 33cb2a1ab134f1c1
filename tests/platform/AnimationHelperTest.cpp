/*
 * Tests for the animation helpers, two value converters and a transform wrapper, run against one
 * 100 by 100 item on virtual time. Most tests create an animation, move the clock with Advance and
 * then read the item's properties. The per-frame tests also need the thread pool to run its timer
 * ticks and the UI thread to run what those ticks queued, so they go through Step. The tests for
 * the easing mapping and the converters need no item and use plain TEST.
 */
#include "platform/UI/Animations/AnimationHelper.h"
#include "platform/UI/Converters/HalfConverter.h"
#include "platform/UI/Converters/PercentageConverter.h"
#include "platform/UI/TransformHelper.h"
#include "runtime/Exceptions.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Canvas.h"
#include "runtime/xaml/RenderTransform.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/UiTestFixture.h"

#include <QQuickItem>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Veltrix::UI::Animations::AnimationHelper;
using Veltrix::UI::Animations::EasingFunction;
using Veltrix::UI::Converters::HalfConverter;
using Veltrix::UI::Converters::PercentageConverter;
using Veltrix::UI::TransformHelper;

namespace {

// Each test gets a fresh shown item, and tests hand it to the helpers as a raw pointer through
// get().
class AnimationHelperTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        UiTestFixture::SetUp();
        m_item = std::make_shared<QQuickItem>();
        m_item->setSize({100, 100});
        Show(m_item);
    }

    // Moves virtual time, lets the pool run the timer ticks that fell due and the UI
    // thread run what they handed to it.
    void Step(std::chrono::milliseconds by)
    {
        Advance(by);
        // A fatal assertion in a void helper only leaves the helper, so a pool that never goes
        // idle fails the test and skips the UI run, while the caller carries on.
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(RuntimeTests::Guard));
        // Work that pool callbacks handed to the UI thread runs only here, so it must come after
        // the wait for the pool.
        Runtime::RunPendingUiActions();
    }

    std::shared_ptr<QQuickItem> m_item;
};

TEST(EasingFunctionTest, CreateEasingFunction_MapsEachFamilyAndModeAndNoneForLinear)
{
    // Values are stored as int so that 40 and -1, which name no enumerator, can be cast in; Linear
    // and both unknown values must yield no curve.
    const std::pair<int, std::optional<QEasingCurve::Type>> cases[] = {
        {int(EasingFunction::BackEaseInOut), QEasingCurve::InOutBack},
        {int(EasingFunction::BounceEaseOut), QEasingCurve::OutBounce},
        {int(EasingFunction::PowerEaseIn), QEasingCurve::InQuad},
        {int(EasingFunction::QuadraticEaseOut), QEasingCurve::OutQuad},
        {int(EasingFunction::QuinticEaseInOut), QEasingCurve::InOutQuint},
        {int(EasingFunction::SineEaseIn), QEasingCurve::InSine},
        {int(EasingFunction::SineEaseInOut), QEasingCurve::InOutSine},
        {int(EasingFunction::Linear), std::nullopt},
        {40, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        const auto curve = AnimationHelper::CreateEasingFunction(static_cast<EasingFunction>(value));
        // Comparing optionals makes both a missing curve and a wrong type fail, and the streamed
        // value names the failing case.
        EXPECT_EQ(curve ? std::optional(curve->type()) : std::nullopt, expected) << value;
    }
}

TEST_F(AnimationHelperTest, OpacityWithNegativeStart_StartsFromTheCurrentOpacity)
{
    m_item->setOpacity(0.4);

    // A negative start reads the current 0.4 as the start, so halfway through 100 ms the opacity
    // is 0.4 + 0.6 × 0.5 = 0.7.
    auto storyboard = AnimationHelper::CreateOpacityAnimation(m_item.get(), -1.0f, 1.0f, 100);
    Advance(50ms);
    EXPECT_NEAR(m_item->opacity(), 0.7, 0.02);
    // 110 ms in total passes the 100 ms end, so the exact target is expected and the storyboard
    // has stopped.
    Advance(60ms);

    EXPECT_DOUBLE_EQ(m_item->opacity(), 1.0);
    EXPECT_FALSE(storyboard->IsRunning());
}

TEST_F(AnimationHelperTest, DroppedStoryboard_RunsToItsEnd)
{
    // The returned storyboard is discarded; 250 ms is past the 200 ms duration, so the end values
    // hold whatever the easing.
    AnimationHelper::CreateTranslateAnimation(m_item.get(), 0, 0, 30, -40, 200, EasingFunction::CubicEaseOut);
    Advance(250ms);

    const auto translate = Runtime::Xaml::RenderTransform::Translate(m_item.get());
    EXPECT_DOUBLE_EQ(translate.X(), 30);
    EXPECT_DOUBLE_EQ(translate.Y(), -40);
}

TEST_F(AnimationHelperTest, WidthAndHeight_AnimateTheirOwnPropertyOnly)
{
    AnimationHelper::CreateWidthAnimation(m_item.get(), 100, 300, 100, EasingFunction::Linear);
    AnimationHelper::CreateHeightAnimation(m_item.get(), 100, 50, 200, EasingFunction::Linear);
    Advance(50ms);
    // At 50 ms the width is halfway, 100 + 200 × 0.5 = 200, and the height is a quarter of its 200
    // ms run, 100 − 50 × 0.25 = 87.5.
    EXPECT_NEAR(m_item->width(), 200, 2);
    EXPECT_NEAR(m_item->height(), 87.5, 2);

    Advance(200ms);
    EXPECT_DOUBLE_EQ(m_item->width(), 300);
    EXPECT_DOUBLE_EQ(m_item->height(), 50);
}

TEST_F(AnimationHelperTest, PopupIn_SlidesUpFromTheScreenWidth)
{
    // Creating the popup animation leaves the translation alone; only Begin and the first tick
    // move the item down by DefaultWidth.
    auto storyboard = AnimationHelper::CreatePopupInAnimation(m_item.get(), false);
    EXPECT_DOUBLE_EQ(Runtime::Xaml::RenderTransform::Translate(m_item.get()).Y(), 0.0);

    storyboard->Begin();
    Advance(0ms);
    EXPECT_DOUBLE_EQ(Runtime::Xaml::RenderTransform::Translate(m_item.get()).Y(), DefaultWidth);
    Advance(260ms);
    EXPECT_DOUBLE_EQ(Runtime::Xaml::RenderTransform::Translate(m_item.get()).Y(), 0.0);
}

TEST_F(AnimationHelperTest, PerFrame_ShowsEachValueThenCompletesOnce)
{
    std::vector<double> shown;
    // Each x change is recorded, and a frame that sets x to the value it already has would not
    // show up.
    QObject::connect(m_item.get(), &QQuickItem::xChanged, [&] { shown.push_back(m_item->x()); });
    int completions = 0;
    QQuickItem* completedWith = nullptr;

    // No delay and 0.1 s frames: the first value shows at once and each further 100 ms shows the
    // next one. The extra 500 ms proves that nothing follows the last value and that the
    // completion runs once.
    auto animation = AnimationHelper::CreatePerFrameAnimation(
        m_item.get(), "x", 0.0f, 0.1f,
        [&](QQuickItem* element) {
            ++completions;
            completedWith = element;
        },
        std::vector<double>{1, 2, 3});
    Step(0ms);
    EXPECT_EQ(shown, (std::vector<double>{1}));
    Step(100ms);
    Step(100ms);
    Step(500ms);

    EXPECT_EQ(shown, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedWith, m_item.get());
    EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return animation.isReady(); }));
}

TEST_F(AnimationHelperTest, InfinitePerFrame_WrapsUntilCancelled)
{
    std::vector<double> shown;
    QObject::connect(m_item.get(), &QQuickItem::xChanged, [&] { shown.push_back(m_item->x()); });
    std::stop_source cancel;
    int completions = 0;

    // With a 0.2 s delay, the steps at 200, 300, 400 and 500 ms show 1, 2, 1, 2, because looping
    // wraps the value list. After the stop request the two further steps add no value and the
    // completion runs once.
    auto animation = AnimationHelper::CreatePerFrameAnimation(
        m_item.get(), "x", 0.2f, 0.1f, [&](QQuickItem*) { ++completions; }, std::vector<double>{1, 2}, true,
        cancel.get_token());
    Step(100ms);
    EXPECT_TRUE(shown.empty());   // still in the 200 ms delay
    for (int frame = 0; frame < 4; ++frame)
        Step(100ms);
    cancel.request_stop();
    Step(100ms);
    Step(100ms);

    EXPECT_EQ(shown, (std::vector<double>{1, 2, 1, 2}));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return animation.isReady(); }));
}

TEST_F(AnimationHelperTest, PerFrameAsync_CompletesWithTrue)
{
    // Frames of 0.05 s: the steps at 0 and 50 ms show 0.5 and then 0.25, and the step at 100 ms
    // finishes the task with true.
    auto task = AnimationHelper::CreatePerFrameAnimationAsync(m_item.get(), "opacity", 0.05f, std::vector<double>{0.5, 0.25});
    Step(0ms);
    Step(50ms);
    Step(50ms);

    EXPECT_TRUE(RuntimeTests::Await(task));
    EXPECT_DOUBLE_EQ(m_item->opacity(), 0.25);
}

TEST_F(AnimationHelperTest, PerFrameRefusals)
{
    // An empty value list and a zero frame length are refused, each with its own exception type.
    EXPECT_THROW(AnimationHelper::CreatePerFrameAnimation(m_item.get(), "x", 0, 0.1f, {}, std::vector<double>{}),
                 Runtime::ArgumentException);
    EXPECT_THROW(AnimationHelper::CreatePerFrameAnimation(m_item.get(), "x", 0, 0.0f, {}, std::vector<double>{1}),
                 Runtime::ArgumentOutOfRangeException);
}

TEST(ConverterTest, PercentageAndHalf)
{
    const PercentageConverter percentage;
    // A string parameter is parsed: 0.5 × 200 = 100, and ConvertBack gives 100 / 200 = 0.5. A
    // missing parameter returns the value as it is, a non-numeric value passes through, and an
    // unparsable parameter throws.
    EXPECT_EQ(percentage.Convert(0.5, QString("200")), QVariant(100.0));
    EXPECT_EQ(percentage.ConvertBack(100.0, QString("200")), QVariant(0.5));
    EXPECT_EQ(percentage.Convert(0.5, 3.0), QVariant(1.5));
    EXPECT_EQ(percentage.Convert(0.5), QVariant(0.5));
    EXPECT_EQ(percentage.Convert(QString("text"), QString("200")), QVariant(QString("text")));
    EXPECT_THROW(percentage.Convert(0.5, QString("lots")), Runtime::FormatException);

    const HalfConverter half;
    // An empty variant converts to 0.0, and ConvertBack doubles.
    EXPECT_EQ(half.Convert(10.0), QVariant(5.0));
    EXPECT_EQ(half.Convert(QVariant()), QVariant(0.0));
    EXPECT_EQ(half.ConvertBack(5.0), QVariant(10.0));
}

TEST_F(AnimationHelperTest, TransformHelper_MapsThroughTheTransformAndItsInverse)
{
    // The scale applies before the translation, so (1, 1) becomes (2, 2) and then (12, 2); sizes
    // ignore the translation, so 30 by 40 becomes 60 by 80.
    const TransformHelper scale(QTransform::fromTranslate(10, 0).scale(2, 2));

    EXPECT_EQ(scale.Transform(QSizeF(30, 40)), QSizeF(60, 80));
    EXPECT_EQ(scale.Transform(QPointF(1, 1)), QPointF(12, 2));
    EXPECT_EQ(scale.Inverse().Transform(QPointF(12, 2)), QPointF(1, 1));
    EXPECT_EQ(scale.Inverse().Inverse().Transform(QPointF(1, 1)), QPointF(12, 2));

    scale.Resize(QSizeF(30, 40), m_item.get());
    EXPECT_EQ(m_item->size(), QSizeF(60, 80));
    // (50, 50) maps to (110, 100), and the item is centred there from its new 60 by 80 size: left
    // 110 − 30 = 80, top 100 − 40 = 60.
    scale.SetCanvasTopLeftCentered(QPointF(50, 50), m_item.get());
    EXPECT_EQ(Runtime::Xaml::Canvas::GetLeft(m_item.get()), 110 - 30);
    EXPECT_EQ(Runtime::Xaml::Canvas::GetTop(m_item.get()), 100 - 40);
}

} // namespace
