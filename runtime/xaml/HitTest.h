#pragma once

#include <QPointF>

class QQuickItem;

namespace Runtime::Xaml {

// Which element a pointer lands on: only what draws is hit. A panel is hit where it has
// a background (a transparent one counts), an image where it has a source, a text over
// its rectangle, a rectangle where it is filled, any other item that draws content over
// its rectangle; a plain item, or a panel without a background, lets the pointer through
// to what lies below. Elements that are collapsed, disabled or not hit-test visible are
// never hit, nor is anything inside them; a clipping element hides the parts of its
// children outside it. Among siblings the one drawn last (highest z, then last child)
// is hit first. UI thread only.
class HitTest {
public:
    // The topmost element under the point (scene coordinates) at or below `root`, or null.
    static QQuickItem* ElementAt(QQuickItem* root, QPointF scenePos);
    // Whether the element itself takes the pointer where it lies (its children aside).
    static bool Draws(const QQuickItem& element);
};

} // namespace Runtime::Xaml
