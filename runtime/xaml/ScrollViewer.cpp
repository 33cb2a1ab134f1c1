/*
 * Wraps a Flickable item and reports its scrolling as ViewChanged events. Offsets and sizes are
 * read through the flickable's Qt properties by name. Each contentX or contentY change raises
 * ViewChanged, marked intermediate while the flickable is moving, and movementEnded raises a final
 * one marked not intermediate. Reads give 0 when there is no flickable.
 */
#include "runtime/xaml/ScrollViewer.h"

#include "runtime/Exceptions.h"
#include "runtime/xaml/SignalRelay.h"

#include <algorithm>

namespace Runtime::Xaml {

ScrollViewer::ScrollViewer(QQuickItem* flickable) : m_flickable(flickable), m_connections(std::make_unique<QObject>())
{
    // The check goes by Qt's class name, so any Flickable subclass passes.
    if (!flickable || !flickable->inherits("QQuickFlickable"))
        throw InvalidOperationException("A scroll viewer needs a Flickable element.");
    const auto changed = [this] { RaiseViewChanged(false); };
    // Each relay gets m_connections, an object the viewer owns, as its context.
    SignalRelay::Connect(flickable, SIGNAL(contentXChanged()), changed, m_connections.get());
    SignalRelay::Connect(flickable, SIGNAL(contentYChanged()), changed, m_connections.get());
    SignalRelay::Connect(flickable, SIGNAL(movementEnded()), [this] { RaiseViewChanged(true); }, m_connections.get());
}

ScrollViewer::~ScrollViewer() = default;

void ScrollViewer::RaiseViewChanged(bool ended)
{
    const bool moving = m_flickable && m_flickable->property("moving").toBool();
    // Intermediate only when not ended and moving: a contentY change mid-drag gives true, and
    // movementEnded always gives false.
    ViewChanged(*this, ScrollViewerViewChangedEventArgs{!ended && moving});
}

double ScrollViewer::Read(const char* property) const
{
    return m_flickable ? m_flickable->property(property).toDouble() : 0.0;
}

double ScrollViewer::HorizontalOffset() const { return Read("contentX"); }
double ScrollViewer::VerticalOffset() const { return Read("contentY"); }
double ScrollViewer::ExtentHeight() const { return Read("contentHeight"); }
double ScrollViewer::ViewportHeight() const { return m_flickable ? m_flickable->height() : 0.0; }
double ScrollViewer::ScrollableWidth() const
{
    // Content 1200 wide in an 800-wide view gives 400. Narrower content gives 0, not a negative
    // number.
    return std::max(0.0, Read("contentWidth") - (m_flickable ? m_flickable->width() : 0.0));
}
double ScrollViewer::ScrollableHeight() const { return std::max(0.0, ExtentHeight() - ViewportHeight()); }

bool ScrollViewer::ChangeView(std::optional<double> horizontalOffset, std::optional<double> verticalOffset)
{
    // Returns true even with no flickable. An absent offset leaves that axis as it is.
    if (!m_flickable)
        return true;
    if (horizontalOffset)
        m_flickable->setProperty("contentX", std::clamp(*horizontalOffset, 0.0, ScrollableWidth()));
    if (verticalOffset)
        m_flickable->setProperty("contentY", std::clamp(*verticalOffset, 0.0, ScrollableHeight()));
    return true;
}

} // namespace Runtime::Xaml
