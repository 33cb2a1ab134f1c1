/*
 * Builds storyboards for opacity, translate and size changes, and plays lists of property values
 * on a TimerTask. Each Create*Animation fills a Storyboard with double animations eased through
 * CreateEasingFunction and hands it to Started. When begin is set, Started parents a
 * StoryboardHolder to the element to own the storyboard until it completes or the element is
 * destroyed, then begins it. Per-frame animations copy their arguments into a shared
 * FrameSequence, and RunFrames drives its Tick from the timer's pool-thread runs. Every property
 * write and completion call from a tick is posted to the UI thread.
 */
#include "platform/UI/Animations/AnimationHelper.h"

#include "platform/Parlora/Tasks/TimerTask.h"
#include "platform/Utils/CommonUtils.h"
#include "runtime/Exceptions.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/OneShot.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/RenderTransform.h"

#include <QPointer>

#include <chrono>
#include <cmath>

namespace Veltrix::UI::Animations {

namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Storyboard;

// Shared by the popup slides and fades, and by the wait in AnimatePopupOut.
constexpr auto PopupDuration = 250ms;

QEasingCurve CurveOf(EasingFunction easing)
{
    // Linear and out-of-range values have no table curve, so they fall back to an explicit linear
    // curve here.
    return AnimationHelper::CreateEasingFunction(easing).value_or(QEasingCurve(QEasingCurve::Linear));
}

// Keeps a started storyboard alive, as a child of its element, until it completes or
// the element goes.
class StoryboardHolder : public QObject {
public:
    // As a QObject child of the element, the holder is deleted with it, which drops the reference
    // this code keeps to the storyboard.
    StoryboardHolder(QObject* element, std::shared_ptr<Storyboard> storyboard)
        : QObject(element), m_storyboard(std::move(storyboard))
    {
        // deleteLater keeps the holder, and with it the storyboard, alive until the Completed
        // signal has returned.
        m_completed = m_storyboard->Completed.connect([self = QPointer<QObject>(this)] {
            if (self)
                self->deleteLater();
        });
    }

private:
    std::shared_ptr<Storyboard> m_storyboard;
    // Declared after the storyboard so it is destroyed first, disconnecting from Completed before
    // the storyboard reference is released.
    boost::signals2::scoped_connection m_completed;
};

// The step of a per-frame animation's timer. Ticks run on pool threads one after the
// other, so the index needs no lock; the element is touched on the UI thread only.
struct FrameSequence {
    QPointer<QQuickItem> element;
    QByteArray property;
    std::vector<QVariant> values;
    bool infinite = false;
    std::stop_token cancel;
    AnimationHelper::CompletionHandler completed;
    std::size_t index = 0;

    // On a pool thread.
    void Tick(Parlora::Tasks::TimerTask& timer)
    {
        // The value is captured now, so advancing index below cannot change what the posted write
        // sets.
        const std::size_t current = index;
        Runtime::PostToUiThread([token = cancel, target = element, name = property,
                                 value = values[current]] {
            // Checked on the UI thread, since cancellation or the element's deletion may come
            // after the post.
            if (!token.stop_requested() && target)
                target->setProperty(name.constData(), value);
        });
        // With 3 values and not infinite, ticks post values 0, 1 and 2, and the tick at index 2
        // sees 2 + 1 >= 3 and stops. A cancel ends even an infinite run after posting the current
        // value, which the UI side then skips.
        if ((!infinite && current + 1 >= values.size()) || cancel.stop_requested()) {
            // Stop only marks the timer; its loop sees the mark after this run returns and ends,
            // which resolves Start's task.
            timer.Stop();
            Runtime::PostToUiThread([done = completed, target = element] {
                // The handler runs after a cancel as well, and target is null if the element was
                // deleted.
                if (done)
                    done(target);
            });
            return;
        }
        // An infinite run wraps: with 3 values, index 2 is followed by 0.
        index = (current + 1) % values.size();
    }
};

QCoro::Task<> RunFrames(std::shared_ptr<FrameSequence> sequence, float delay, std::chrono::milliseconds period)
{
    Parlora::Tasks::TimerTask timer;
    timer.SetDelayMs(period.count());
    // Capturing the timer by reference lets Tick stop its own loop; the connection holds the
    // sequence by shared pointer.
    timer.OnRun.connect([sequence, &timer] { sequence->Tick(timer); });
    // A delay of 0.5 s waits 500 ms before the first tick; a delay of zero or less starts at once.
    if (delay > 0)
        co_await Runtime::Delay(std::chrono::milliseconds(std::lround(delay * 1000.0f)));
    co_await timer.Start();   // ends with the loop, so the timer outlives every tick
}

} // namespace

AnimationHelper::StoryboardPtr AnimationHelper::Started(QQuickItem* element, StoryboardPtr storyboard, bool begin)
{
    if (begin) {
        // Created only when begun: an unbegun storyboard is kept alive only by the returned
        // handle.
        new StoryboardHolder(element, storyboard);   // owned by the element
        storyboard->Begin();
    }
    return storyboard;
}

AnimationHelper::StoryboardPtr AnimationHelper::CreateOpacityAnimation(QQuickItem* element, float startOpacity,
                                                                       float endOpacity, int duration,
                                                                       EasingFunction easing, bool begin)
{
    auto storyboard = std::make_shared<Storyboard>();
    // The current opacity is read now, at creation, so with begin false a later Begin still starts
    // from this value.
    const double from = startOpacity < 0 ? element->opacity() : startOpacity;
    storyboard->AddDoubleAnimation(element, "opacity", from, endOpacity, std::chrono::milliseconds(duration),
                                   CurveOf(easing));
    return Started(element, std::move(storyboard), begin);
}

AnimationHelper::StoryboardPtr AnimationHelper::CreateTranslateAnimation(QQuickItem* element, float startX,
                                                                         float startY, float endX, float endY,
                                                                         int duration, EasingFunction xEasing,
                                                                         EasingFunction yEasing, bool begin,
                                                                         bool initTransform)
{
    // Both branches install a new translate transform; without initTransform the element sits at
    // 0, 0 until the storyboard starts moving it.
    const auto translate = initTransform ? Runtime::Xaml::RenderTransform::SetTranslate(element, startX, startY)
                                         : Runtime::Xaml::RenderTransform::SetTranslate(element, 0, 0);
    auto storyboard = std::make_shared<Storyboard>();
    const std::chrono::milliseconds length(duration);
    // Both axes animate the transform object, not the element, over the same length, each with its
    // own curve.
    storyboard->AddDoubleAnimation(translate.Object(), "x", startX, endX, length, CurveOf(xEasing));
    storyboard->AddDoubleAnimation(translate.Object(), "y", startY, endY, length, CurveOf(yEasing));
    return Started(element, std::move(storyboard), begin);
}

AnimationHelper::StoryboardPtr AnimationHelper::CreateWidthAnimation(QQuickItem* element, double startWidth,
                                                                     double endWidth, int duration,
                                                                     EasingFunction easing, bool begin)
{
    return CreateSizeAnimation(element, "width", startWidth, endWidth, duration, easing, begin);
}

AnimationHelper::StoryboardPtr AnimationHelper::CreateHeightAnimation(QQuickItem* element, double startHeight,
                                                                      double endHeight, int duration,
                                                                      EasingFunction easing, bool begin)
{
    return CreateSizeAnimation(element, "height", startHeight, endHeight, duration, easing, begin);
}

AnimationHelper::StoryboardPtr AnimationHelper::CreateSizeAnimation(QQuickItem* element, const char* property,
                                                                    double from, double to, int duration,
                                                                    EasingFunction easing, bool begin)
{
    Runtime::Xaml::RenderTransform::SetTranslate(element, 0, 0);
    auto storyboard = std::make_shared<Storyboard>();
    storyboard->AddDoubleAnimation(element, property, from, to, std::chrono::milliseconds(duration), CurveOf(easing));
    return Started(element, std::move(storyboard), begin);
}

AnimationHelper::StoryboardPtr AnimationHelper::CreatePopupInAnimation(QQuickItem* element, bool begin)
{
    // The start offset is the screen's width, as the popups have always slid in.
    const auto width = static_cast<float>(Utils::CommonUtils::ScreenWidth());
    return CreateTranslateAnimation(element, 0, width, 0, 0, int(PopupDuration.count()), EasingFunction::SineEaseInOut,
                                    EasingFunction::SineEaseInOut, begin);
}

AnimationHelper::StoryboardPtr AnimationHelper::CreatePopupOutAnimation(QQuickItem* element, bool begin)
{
    const auto height = static_cast<float>(Utils::CommonUtils::ScreenHeight());
    // Only y moves, from 0 to the screen height; x stays 0.
    return CreateTranslateAnimation(element, 0, 0, 0, height, int(PopupDuration.count()), EasingFunction::SineEaseInOut,
                                    EasingFunction::SineEaseInOut, begin);
}

AnimationHelper::StoryboardPtr AnimationHelper::AnimatePopupIn(QQuickItem* background, QQuickItem* /*popup*/)
{
    return CreateOpacityAnimation(background, 0.0f, 1.0f, int(PopupDuration.count()), EasingFunction::SineEaseInOut);
}

QCoro::Task<> AnimationHelper::AnimatePopupOut(QQuickItem* background, QQuickItem* /*popup*/)
{
    // The fade is owned by its holder; this task only waits the same 250 ms beside it and does not
    // follow the storyboard's Completed signal.
    CreateOpacityAnimation(background, -1.0f, 0.0f, int(PopupDuration.count()), EasingFunction::SineEaseInOut);
    co_await Runtime::Delay(PopupDuration);
}

std::optional<QEasingCurve> AnimationHelper::CreateEasingFunction(EasingFunction easing)
{
    // Power keeps its default power of 2, which is the quadratic curve.
    static constexpr QEasingCurve::Type Curves[] = {
        QEasingCurve::InBack,   QEasingCurve::OutBack,   QEasingCurve::InOutBack,
        QEasingCurve::InBounce, QEasingCurve::OutBounce, QEasingCurve::InOutBounce,
        QEasingCurve::InCirc,   QEasingCurve::OutCirc,   QEasingCurve::InOutCirc,
        QEasingCurve::InCubic,  QEasingCurve::OutCubic,  QEasingCurve::InOutCubic,
        QEasingCurve::InElastic, QEasingCurve::OutElastic, QEasingCurve::InOutElastic,
        QEasingCurve::InExpo,   QEasingCurve::OutExpo,   QEasingCurve::InOutExpo,
        QEasingCurve::InQuad,   QEasingCurve::OutQuad,   QEasingCurve::InOutQuad,
        QEasingCurve::InQuad,   QEasingCurve::OutQuad,   QEasingCurve::InOutQuad,
        QEasingCurve::InQuart,  QEasingCurve::OutQuart,  QEasingCurve::InOutQuart,
        QEasingCurve::InQuint,  QEasingCurve::OutQuint,  QEasingCurve::InOutQuint,
        QEasingCurve::InSine,   QEasingCurve::OutSine,   QEasingCurve::InOutSine,
    };
    // The enum value is the table index: CubicEaseOut is 10, giving OutCubic, and Linear is 33,
    // one past the 33 entries, giving none.
    const auto index = static_cast<int>(easing);
    if (index < 0 || index >= static_cast<int>(std::size(Curves)))
        return std::nullopt;
    return QEasingCurve(Curves[index]);
}

QCoro::Task<> AnimationHelper::CreatePerFrameAnimation(QQuickItem* element, const char* property, float delay,
                                                       float frameInterval, CompletionHandler completed,
                                                       std::vector<QVariant> values, bool infinite,
                                                       std::stop_token cancel)
{
    // This function has no co_await, so both checks throw straight to the caller rather than from
    // inside the returned task.
    if (values.empty())
        throw Runtime::ArgumentException("No elements to animate!", "values");
    // Seconds become whole milliseconds, rounded: 1/30 s gives 33 ms, and anything under 0.0005 s
    // rounds to 0 and is refused.
    const auto period = std::chrono::milliseconds(std::lround(frameInterval * 1000.0f));
    // A zero period would run the timer flat out.
    if (period.count() <= 0)
        throw Runtime::ArgumentOutOfRangeException("frameInterval", "The frame interval must be positive.");
    // The sequence is shared with the timer's handler, so it lives as long as the loop does.
    auto sequence = std::make_shared<FrameSequence>();
    sequence->element = element;
    sequence->property = property;
    sequence->values = std::move(values);
    sequence->infinite = infinite;
    sequence->cancel = std::move(cancel);
    sequence->completed = std::move(completed);
    return RunFrames(std::move(sequence), delay, period);
}

QCoro::Task<bool> AnimationHelper::CreatePerFrameAnimationAsync(QQuickItem* element, const char* property,
                                                                float updateInterval, std::vector<QVariant> values)
{
    Runtime::OneShot<bool> done;
    // The task is kept in this frame while done is awaited; the completion handler resolves done
    // with true.
    auto animation = CreatePerFrameAnimation(
        element, property, 0.0f, updateInterval, [done](QQuickItem*) mutable { done.TrySetResult(true); },
        std::move(values));
    co_return co_await done;
}

} // namespace Veltrix::UI::Animations
