/*
 * Turns the window's visibility changes into ApplicationActivated and ApplicationDeactivated
 * events on the event bus, keeping the last state in m_active so that only a switch between shown
 * and hidden-or-minimised fires.
 */
#include "appframework/WindowVisibilityPublisher.h"

#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"

namespace Veltrix::Core {

WindowVisibilityPublisher::WindowVisibilityPublisher(QWindow& window) : QObject(&window), m_active(IsActive(window.visibility()))
{
    connect(&window, &QWindow::visibilityChanged, this, &WindowVisibilityPublisher::OnVisibilityChanged);
}

bool WindowVisibilityPublisher::IsActive(QWindow::Visibility visibility)
{
    return visibility != QWindow::Hidden && visibility != QWindow::Minimized;
}

void WindowVisibilityPublisher::OnVisibilityChanged(QWindow::Visibility visibility)
{
    const bool active = IsActive(visibility);
    // Windowed to FullScreen changes visibility, but both count as active, so nothing fires.
    if (active == m_active)
        return;
    m_active = active;
    using Parlora::Events::CommonEvents;
    Parlora::Events::EventBus::Instance().FireEvent(active ? CommonEvents::ApplicationActivated : CommonEvents::ApplicationDeactivated);
}

} // namespace Veltrix::Core
