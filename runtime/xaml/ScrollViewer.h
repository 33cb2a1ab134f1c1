#pragma once

#include <QPointer>
#include <QQuickItem>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <optional>

namespace Runtime::Xaml {

struct ScrollViewerViewChangedEventArgs {
    // True while the user's drag or flick is still moving the view.
    bool IsIntermediate = false;
};

// The XAML scroll viewer over a Flickable of the markup (Qt's Flickable class is not
// public, so this wraps it by its properties). The content's extent is the Flickable's
// contentWidth/contentHeight, which the markup binds to its content.
class ScrollViewer {
public:
    // InvalidOperationException when the item is not a Flickable.
    explicit ScrollViewer(QQuickItem* flickable);
    ~ScrollViewer();
    ScrollViewer(const ScrollViewer&) = delete;
    ScrollViewer& operator=(const ScrollViewer&) = delete;

    double HorizontalOffset() const;
    double VerticalOffset() const;
    double ExtentHeight() const;
    double ViewportHeight() const;
    double ScrollableWidth() const;   // extent minus viewport, never negative
    double ScrollableHeight() const;

    // Scrolls to the given offsets (each clamped to the scrollable range; an empty one
    // stays). The view jumps: there is no scrolling animation. Returns true.
    bool ChangeView(std::optional<double> horizontalOffset, std::optional<double> verticalOffset);

    QQuickItem* Item() const { return m_flickable; }

    // Raised on each change of the offsets: while a drag or flick moves the view as
    // intermediate, then once more as final when it comes to rest; a jump of ChangeView
    // raises one final change.
    boost::signals2::signal<void(ScrollViewer& sender, const ScrollViewerViewChangedEventArgs& e)> ViewChanged;

private:
    double Read(const char* property) const;
    void RaiseViewChanged(bool ended);

    QPointer<QQuickItem> m_flickable;
    // Owns the connections to the Flickable's signals.
    std::unique_ptr<QObject> m_connections;
};

} // namespace Runtime::Xaml
