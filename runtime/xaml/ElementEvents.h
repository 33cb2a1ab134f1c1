#pragma once

#include "runtime/xaml/PointerEvents.h"

#include <QSizeF>
#include <boost/signals2/signal.hpp>

class QQuickItem;

namespace Runtime::Xaml {

// The events every element has, whatever its kind (a grid, an image, a text, a plain
// canvas item), reached through Element::Events(item). UI thread only.
//
// Pointer events and Tapped are routed: raised on the element under the pointer (the
// original source), then on each ancestor in turn until a handler sets Handled.
// PointerExited is raised on each element the pointer leaves, without routing.
// SizeChanged (once per pass however the size changed, the first time from 0 x 0),
// LayoutUpdated and Loaded come after a layout pass (LayoutEvents); Loaded once the
// element is in a window and laid out, Unloaded as it leaves.
class ElementEvents {
public:
    template <typename Args>
    using Event = boost::signals2::signal<void(QQuickItem* sender, Args& e)>;
    using Notification = boost::signals2::signal<void(QQuickItem* sender)>;

    explicit ElementEvents(QQuickItem& element);
    ~ElementEvents();
    ElementEvents(const ElementEvents&) = delete;
    ElementEvents& operator=(const ElementEvents&) = delete;

    Event<PointerRoutedEventArgs> PointerPressed;
    Event<PointerRoutedEventArgs> PointerMoved;
    Event<PointerRoutedEventArgs> PointerReleased;
    Event<PointerRoutedEventArgs> PointerExited;
    Event<PointerRoutedEventArgs> PointerCanceled;
    Event<PointerRoutedEventArgs> PointerCaptureLost;
    Event<TappedRoutedEventArgs> Tapped;
    Event<SizeChangedEventArgs> SizeChanged;
    Notification LayoutUpdated;
    Notification Loaded;
    Notification Unloaded;

    // The size SizeChanged last reported (0 x 0 before the first report).
    QSizeF ReportedSize() const { return m_reported; }
    void SetReportedSize(QSizeF size) { m_reported = size; }

private:
    QSizeF m_reported{0, 0};
};

} // namespace Runtime::Xaml
