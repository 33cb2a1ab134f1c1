#pragma once

#include <QObject>
#include <QWindow>

namespace Veltrix::Core {

// Tells the event bus when the app's window comes into view or leaves it: minimised or
// hidden is ApplicationDeactivated, any other visibility ApplicationActivated. Only a
// real change is told; losing the keyboard focus is no change. UI thread.
class WindowVisibilityPublisher : public QObject {
public:
    // Starts from the window's present visibility; the window must outlive the publisher.
    explicit WindowVisibilityPublisher(QWindow& window);

private:
    static bool IsActive(QWindow::Visibility visibility);
    void OnVisibilityChanged(QWindow::Visibility visibility);

    bool m_active;
};

} // namespace Veltrix::Core
