#pragma once

#include <QPointer>
#include <QQuickItem>

#include <optional>

namespace Runtime::Xaml {

// The XAML scroll viewer over a Flickable of the markup (Qt's Flickable class is not
// public, so this wraps it by its properties). The content's extent is the Flickable's
// contentWidth/contentHeight, which the markup binds to its content.
class ScrollViewer {
public:
    // InvalidOperationException when the item is not a Flickable.
    explicit ScrollViewer(QQuickItem* flickable);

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

private:
    double Read(const char* property) const;

    QPointer<QQuickItem> m_flickable;
};

} // namespace Runtime::Xaml
