/*
 * Canvas values map straight onto the item's x, y and z. The setters throw ArgumentNullException
 * for a null element, while the getters return 0 for one.
 */
#include "runtime/xaml/Canvas.h"

#include "runtime/Exceptions.h"

#include <QQuickItem>

namespace Runtime::Xaml {

namespace {

QQuickItem* Checked(QQuickItem* element)
{
    if (!element)
        throw ArgumentNullException("element");
    return element;
}

} // namespace

void Canvas::SetLeft(QQuickItem* element, double left) { Checked(element)->setX(left); }
void Canvas::SetTop(QQuickItem* element, double top) { Checked(element)->setY(top); }
void Canvas::SetZIndex(QQuickItem* element, int zIndex) { Checked(element)->setZ(zIndex); }
double Canvas::GetLeft(const QQuickItem* element) { return element ? element->x() : 0; }
double Canvas::GetTop(const QQuickItem* element) { return element ? element->y() : 0; }
// z is a double, so a fractional z set elsewhere reads back truncated, e.g. 2.7 gives 2.
int Canvas::GetZIndex(const QQuickItem* element) { return element ? static_cast<int>(element->z()) : 0; }

} // namespace Runtime::Xaml
