/*
 * Switches the template between the "Pressed" and "Normal" visual states from pointer events; the
 * icon button reuses this through the protected constructor with its own style key.
 */
#include "Parlora/Veltrix/UI/RectangleButton.h"

namespace Veltrix::UI {

using Runtime::Xaml::PointerRoutedEventArgs;

RectangleButton::RectangleButton(QQuickItem* parent) : RectangleButton(parent, "RectangleButton") {}

RectangleButton::RectangleButton(QQuickItem* parent, std::string styleKey) : TemplatedControl(parent)
{
    SetDefaultStyleKey(std::move(styleKey));
    PointerPressed.connect([this](Control*, PointerRoutedEventArgs&) { GoToState("Pressed", true); });
    // Any of these ends the pressed look.
    for (auto* event : {&PointerReleased, &PointerExited, &PointerCanceled, &PointerCaptureLost})
        event->connect([this](Control*, PointerRoutedEventArgs&) { GoToState("Normal", true); });
}

} // namespace Veltrix::UI
