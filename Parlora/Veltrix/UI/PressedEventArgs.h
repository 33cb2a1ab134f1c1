#pragma once

#include "runtime/xaml/PointerEvents.h"

namespace Veltrix::UI {

// A press of a button: the pointer event that started or ended it and how far the
// pointer travelled since the press began (device-independent pixels). Handled is the
// pointer event's own flag, so a listener that sets it stops the event's route.
class PressedEventArgs {
public:
    PressedEventArgs(Runtime::Xaml::PointerRoutedEventArgs& eventArgs, double deltaX, double deltaY)
        : eventArgs(eventArgs), DeltaX(deltaX), DeltaY(deltaY) {}

    bool Handled() const { return eventArgs.Handled(); }
    void SetHandled(bool handled) { eventArgs.SetHandled(handled); }

    Runtime::Xaml::PointerRoutedEventArgs& eventArgs;
    double DeltaX;
    double DeltaY;
};

} // namespace Veltrix::UI
