#pragma once

#include "runtime/xaml/TemplatedControl.h"

#include <QCoro/QCoroTask>
#include <QPointF>

#include <boost/signals2/signal.hpp>

namespace Veltrix::UI {

// An on/off switch that is tapped or dragged: a tap toggles it; a drag moves the handle
// along the left half of the switch and, on release, turns it on past the middle of that
// half and off before it. StateChanged follows 10 ms after a change by the user.
// Template parts (Images): "background", "stateIndicator", "handle" (on a canvas);
// visual states "On", "Off", "Normal", "Pressed", "Undefined". UI thread only.
class SwitchButton : public Runtime::Xaml::TemplatedControl {
    Q_OBJECT

public:
    explicit SwitchButton(QQuickItem* parent = nullptr);

    bool State() const { return m_state; }
    void SetState(bool state);

    boost::signals2::signal<void(SwitchButton* sender)> StateChanged;

protected:
    void OnApplyTemplate() override;
    void OnManipulationStarting(Runtime::Xaml::ManipulationRoutedEventArgs& e) override;
    void OnManipulationDelta(Runtime::Xaml::ManipulationRoutedEventArgs& e) override;
    void OnManipulationCompleted(Runtime::Xaml::ManipulationRoutedEventArgs& e) override;

private:
    void UpdateVisualState();
    QCoro::Task<> ControlTapped();
    QCoro::Task<> RaiseStateChangedLater();

    bool m_state = false;
    bool m_tapped = false;
    QPointF m_handleStartPoint;
};

} // namespace Veltrix::UI
