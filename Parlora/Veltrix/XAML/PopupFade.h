#pragma once

#include "platform/UI/Animations/EasingFunction.h"

#include <QCoro/QCoroTask>

class QQuickItem;

namespace Veltrix::XAML {

// The show and hide fade of the popups: starts the opacity animation at once and
// completes (true) when its time has passed. UI thread only.
class PopupFade {
public:
    PopupFade() = delete;

    static QCoro::Task<bool> Run(QQuickItem* element, float from, float to, int durationMs,
                                 UI::Animations::EasingFunction easing);
};

} // namespace Veltrix::XAML
