/*
 * Drives the popups' fade: starts an opacity animation on the element and completes with true once
 * its duration has elapsed.
 */
#include "Parlora/Veltrix/XAML/PopupFade.h"

#include "platform/UI/Animations/AnimationHelper.h"
#include "runtime/tasks/Delay.h"

#include <chrono>

namespace Veltrix::XAML {

QCoro::Task<bool> PopupFade::Run(QQuickItem* element, float from, float to, int durationMs, UI::Animations::EasingFunction easing)
{
    UI::Animations::AnimationHelper::CreateOpacityAnimation(element, from, to, durationMs, easing);
    co_await Runtime::Delay(std::chrono::milliseconds(durationMs));
    co_return true;
}

} // namespace Veltrix::XAML
