/*
 * Drives the switch from two inputs. A tap flips the state at once and raises StateChanged after a
 * short delay. A drag moves the handle, and on release the handle's position decides the state. A
 * tap sets m_tapped, which makes the following manipulation completion return early; the next
 * manipulation start clears it.
 */
#include "Parlora/Veltrix/UI/SwitchButton.h"

#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Canvas.h"

#include <QPointer>

#include <algorithm>
#include <chrono>

namespace Veltrix::UI {

using namespace std::chrono_literals;
using Runtime::Xaml::Canvas;
using Themes::UITheme;

SwitchButton::SwitchButton(QQuickItem* parent) : TemplatedControl(parent)
{
    SetDefaultStyleKey("SwitchButton");
    setActiveFocusOnTab(true);   // Tab reaches it, Return, Enter or Space presses it (KeyboardFocus)
    Tapped.connect([this](Control*, Runtime::Xaml::TappedRoutedEventArgs&) { Runtime::Forget(ControlTapped()); });
    SetManipulationMode(Runtime::Xaml::ManipulationModes::TranslateX);
    SizeChanged.connect([this](Control*, Runtime::Xaml::SizeChangedEventArgs&) { UpdateVisualState(); });
}

void SwitchButton::SetState(bool state)
{
    m_state = state;
    UpdateVisualState();
}

void SwitchButton::OnApplyTemplate()
{
    const auto& theme = UITheme::Values();
    UITheme::AssignImageSource(GetTemplateChild("background"), theme.SwitchControlBackground);
    UITheme::AssignImageSource(GetTemplateChild("stateIndicator"), theme.SwitchControlBackgroundOn);
    UITheme::AssignImageSource(GetTemplateChild("handle"), theme.SwitchControlHandle);
    UpdateVisualState();
}

// The handle rests at the end of its state's side.
void SwitchButton::UpdateVisualState()
{
    GoToState(m_state ? "On" : "Off", true);
    if (QQuickItem* handle = GetTemplateChild("handle"))
        Canvas::SetLeft(handle, m_state ? std::max(0.0, width() / 2) : 0.0);
}

QCoro::Task<> SwitchButton::ControlTapped()
{
    // Marks the gesture as a tap, so OnManipulationCompleted leaves the new state alone.
    m_tapped = true;
    GoToState("Normal", true);
    SetState(!m_state);
    co_await RaiseStateChangedLater();
}

// The switch may be gone when the delay ends: then nothing is raised.
QCoro::Task<> SwitchButton::RaiseStateChangedLater()
{
    // The QPointer turns null if the switch is destroyed while the coroutine waits, which is what
    // the check after the delay tests.
    QPointer<SwitchButton> self(this);
    co_await Runtime::Delay(10ms);
    if (self)
        self->StateChanged(self.data());
}

void SwitchButton::OnManipulationStarting(Runtime::Xaml::ManipulationRoutedEventArgs&)
{
    if (QQuickItem* handle = GetTemplateChild("handle"))
        m_handleStartPoint = QPointF(Canvas::GetLeft(handle), Canvas::GetTop(handle));
    GoToState("Pressed", true);
    m_tapped = false;
}

void SwitchButton::OnManipulationDelta(Runtime::Xaml::ManipulationRoutedEventArgs& e)
{
    QQuickItem* handle = GetTemplateChild("handle");
    if (!handle)
        return;
    // The handle follows the finger from where it started, kept within 0 to width/2. For example,
    // with width 80, a start at 0 and a drag of 60, it stops at 40.
    const double x = std::clamp(m_handleStartPoint.x() + e.Cumulative.Translation.x(), 0.0, std::max(0.0, width() / 2));
    Canvas::SetLeft(handle, x);
    GoToState("Undefined", true);
}

void SwitchButton::OnManipulationCompleted(Runtime::Xaml::ManipulationRoutedEventArgs&)
{
    if (m_tapped)
        return;
    GoToState("Normal", true);
    QQuickItem* handle = GetTemplateChild("handle");
    const double half = width() * 0.5;
    bool changed = false;
    // Without a size there is no ratio: the state stays.
    if (handle && half > 0) {
        const double ratio = Canvas::GetLeft(handle) / half;
        // The ratio is the handle's share of its travel. With width 80, a handle at 24 gives 0.6
        // and turns an off switch on. Exactly 0.5 keeps the current state.
        if ((ratio > 0.5 && !m_state) || (ratio < 0.5 && m_state)) {
            m_state = !m_state;
            changed = true;
        }
    }
    UpdateVisualState();
    if (changed)
        Runtime::Forget(RaiseStateChangedLater());
}

} // namespace Veltrix::UI
