/*
 * Applies the held transform to points and sizes and writes the results onto Quick items: either
 * as their size or as their Canvas left and top. The centred variant also shifts the item by half
 * its size.
 */
#include "platform/UI/TransformHelper.h"

#include "runtime/xaml/Canvas.h"

#include <QQuickItem>

namespace Veltrix::UI {

QSizeF TransformHelper::Transform(QSizeF size) const
{
    // Mapping both corners and subtracting cancels the translation part, so a pure offset leaves
    // the size unchanged.
    const QPointF extent = Transform(QPointF(size.width(), size.height())) - Transform(QPointF(0, 0));
    return {extent.x(), extent.y()};
}

void TransformHelper::Resize(QSizeF size, QQuickItem* element) const
{
    element->setSize(Transform(size));
}

void TransformHelper::SetCanvasTopLeft(QPointF point, QQuickItem* element) const
{
    const QPointF at = Transform(point);
    Runtime::Xaml::Canvas::SetLeft(element, at.x());
    Runtime::Xaml::Canvas::SetTop(element, at.y());
}

void TransformHelper::SetCanvasTopLeftCentered(QPointF point, QQuickItem* element) const
{
    const QPointF at = Transform(point);
    // The element's current width and height are used, so it must already have its size before it
    // is centred.
    Runtime::Xaml::Canvas::SetLeft(element, at.x() - element->width() / 2);
    Runtime::Xaml::Canvas::SetTop(element, at.y() - element->height() / 2);
}

} // namespace Veltrix::UI
