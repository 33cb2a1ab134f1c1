#pragma once

class QQuickItem;

namespace Runtime::Xaml {

// Canvas placement: a canvas is any plain item whose children are placed by their
// left and top (x and y); the z-index orders siblings for drawing and hit testing (z).
class Canvas {
public:
    static void SetLeft(QQuickItem* element, double left);
    static void SetTop(QQuickItem* element, double top);
    static void SetZIndex(QQuickItem* element, int zIndex);
    static double GetLeft(const QQuickItem* element);
    static double GetTop(const QQuickItem* element);
    static int GetZIndex(const QQuickItem* element);
};

} // namespace Runtime::Xaml
