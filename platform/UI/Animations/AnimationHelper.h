#pragma once

#include "platform/UI/Animations/EasingFunction.h"
#include "runtime/xaml/Storyboard.h"

#include <QCoro/QCoroTask>
#include <QEasingCurve>
#include <QQuickItem>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace Veltrix::UI::Animations {

// Storyboards for fades, slides and size changes, and image sequences played frame by
// frame. Durations are in milliseconds. A storyboard started here (begin true) keeps
// running when the caller drops the handle, until it completes or its element goes.
// UI thread only.
class AnimationHelper {
public:
    AnimationHelper() = delete;

    using StoryboardPtr = std::shared_ptr<Runtime::Xaml::Storyboard>;
    using CompletionHandler = std::function<void(QQuickItem* element)>;

    // Opacity from start (a negative start: the element's opacity now) to end.
    static StoryboardPtr CreateOpacityAnimation(QQuickItem* element, float startOpacity, float endOpacity,
                                                int duration, EasingFunction easing = EasingFunction::Linear,
                                                bool begin = true);
    // Gives the element a new translate render transform (at the start position with
    // initTransform, else at 0, 0) and moves it from start to end, each axis eased.
    static StoryboardPtr CreateTranslateAnimation(QQuickItem* element, float startX, float startY, float endX,
                                                  float endY, int duration,
                                                  EasingFunction xEasing = EasingFunction::Linear,
                                                  EasingFunction yEasing = EasingFunction::Linear, bool begin = true,
                                                  bool initTransform = false);
    // Width or height from start to end; the element's render transform is replaced by
    // a translate transform at 0, 0.
    static StoryboardPtr CreateWidthAnimation(QQuickItem* element, double startWidth, double endWidth, int duration,
                                              EasingFunction easing = EasingFunction::Linear, bool begin = true);
    static StoryboardPtr CreateHeightAnimation(QQuickItem* element, double startHeight, double endHeight,
                                               int duration, EasingFunction easing = EasingFunction::Linear,
                                               bool begin = true);

    // Slides in from (0, screen width) to (0, 0), or out from (0, 0) to (0, screen
    // height), over 250 ms, sine in-out.
    static StoryboardPtr CreatePopupInAnimation(QQuickItem* element, bool begin = true);
    static StoryboardPtr CreatePopupOutAnimation(QQuickItem* element, bool begin = true);
    // Fades the background in from 0 over 250 ms, sine in-out; the popup stays as it is.
    static StoryboardPtr AnimatePopupIn(QQuickItem* background, QQuickItem* popup);
    // Fades the background out from its opacity over 250 ms, then waits 250 ms more.
    static QCoro::Task<> AnimatePopupOut(QQuickItem* background, QQuickItem* popup);

    // The easing curve of the value; none for linear (and values out of range).
    static std::optional<QEasingCurve> CreateEasingFunction(EasingFunction easing);

    // Sets the element's property to each value in turn, one every frameInterval seconds
    // after `delay` seconds, on the UI thread; then calls `completed` (on the UI thread)
    // with the element. An infinite animation starts over after the last value and ends
    // only when `cancel` is requested. The returned task ends with the animation; nobody
    // needs to await it. ArgumentException "No elements to animate!" without values;
    // ArgumentOutOfRangeException for a frame interval that is not positive.
    template <typename T>
    static QCoro::Task<> CreatePerFrameAnimation(QQuickItem* element, const char* property, float delay,
                                                 float frameInterval, CompletionHandler completed,
                                                 const std::vector<T>& values, bool infinite = false,
                                                 std::stop_token cancel = {})
    {
        return CreatePerFrameAnimation(element, property, delay, frameInterval, std::move(completed),
                                       ToVariants(values), infinite, std::move(cancel));
    }
    static QCoro::Task<> CreatePerFrameAnimation(QQuickItem* element, const char* property, float delay,
                                                 float frameInterval, CompletionHandler completed,
                                                 std::vector<QVariant> values, bool infinite = false,
                                                 std::stop_token cancel = {});

    // Plays the values once, one every updateInterval seconds; completes with true.
    template <typename T>
    static QCoro::Task<bool> CreatePerFrameAnimationAsync(QQuickItem* element, const char* property,
                                                          float updateInterval, const std::vector<T>& values)
    {
        return CreatePerFrameAnimationAsync(element, property, updateInterval, ToVariants(values));
    }
    static QCoro::Task<bool> CreatePerFrameAnimationAsync(QQuickItem* element, const char* property,
                                                          float updateInterval, std::vector<QVariant> values);

private:
    template <typename T>
    static std::vector<QVariant> ToVariants(const std::vector<T>& values)
    {
        std::vector<QVariant> variants;
        variants.reserve(values.size());
        for (const T& value : values)
            variants.push_back(QVariant::fromValue(value));
        return variants;
    }

    static StoryboardPtr Started(QQuickItem* element, StoryboardPtr storyboard, bool begin);
    // Animates the element's "width" or "height" from its untranslated place.
    static StoryboardPtr CreateSizeAnimation(QQuickItem* element, const char* property, double from, double to,
                                             int duration, EasingFunction easing, bool begin);
};

} // namespace Veltrix::UI::Animations
