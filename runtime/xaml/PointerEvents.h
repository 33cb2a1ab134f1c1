#pragma once

// Event arguments of the pointer, tap and manipulation events of Control.

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>

#include <cstdint>

namespace Runtime::Xaml {

enum class PointerDeviceType { Touch, Pen, Mouse };

// Positions are kept in scene coordinates and mapped on request, so every element on
// the route reads them in its own coordinates.
class RoutedEventArgs {
public:
    RoutedEventArgs(QPointF scenePosition, QQuickItem* originalSource)
        : m_scenePosition(scenePosition), m_originalSource(originalSource) {}

    // The element the pointer landed on where the event began (HitTest): the first to
    // receive it.
    QQuickItem* OriginalSource() const { return m_originalSource; }
    // A handler that sets Handled stops the event from reaching further ancestors.
    bool Handled() const { return m_handled; }
    void SetHandled(bool handled) { m_handled = handled; }

    // The pointer's position relative to an element (to the window when null).
    QPointF GetPosition(const QQuickItem* relativeTo) const
    {
        return relativeTo ? relativeTo->mapFromScene(m_scenePosition) : m_scenePosition;
    }

private:
    QPointF m_scenePosition;
    QPointer<QQuickItem> m_originalSource;
    bool m_handled = false;
};

class PointerRoutedEventArgs : public RoutedEventArgs {
public:
    PointerRoutedEventArgs(std::uint32_t pointerId, PointerDeviceType device, bool inContact, QPointF scenePosition,
                           QQuickItem* originalSource)
        : RoutedEventArgs(scenePosition, originalSource), m_pointerId(pointerId), m_device(device), m_inContact(inContact) {}

    // 1 for the mouse; touch points keep their id from press to release.
    std::uint32_t PointerId() const { return m_pointerId; }
    PointerDeviceType DeviceType() const { return m_device; }
    // True while the button is down or the finger touches.
    bool IsInContact() const { return m_inContact; }
    QPointF GetCurrentPoint(const QQuickItem* relativeTo) const { return GetPosition(relativeTo); }

private:
    std::uint32_t m_pointerId;
    PointerDeviceType m_device;
    bool m_inContact;
};

using TappedRoutedEventArgs = RoutedEventArgs;

// Which manipulations an element takes part in; only translation is recognised.
enum class ManipulationModes : unsigned { None = 0, TranslateX = 1, TranslateY = 2, Translate = 3, System = 0x10000 };

inline bool HasMode(ManipulationModes modes, ManipulationModes mode)
{
    return (static_cast<unsigned>(modes) & static_cast<unsigned>(mode)) != 0;
}

struct ManipulationDelta {
    QPointF Translation;
};

// Arguments of ManipulationStarting, Started, Delta and Completed. Translations hold
// only the axes of the element's manipulation mode.
struct ManipulationRoutedEventArgs {
    ManipulationModes Mode = ManipulationModes::None;
    QPointF Position;              // relative to the element
    ManipulationDelta Delta;       // since the previous Delta
    ManipulationDelta Cumulative;  // since the manipulation started
    bool Handled = false;
};

struct SizeChangedEventArgs {
    QSizeF PreviousSize;
    QSizeF NewSize;
};

} // namespace Runtime::Xaml
