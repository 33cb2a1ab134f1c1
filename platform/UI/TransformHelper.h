#pragma once

#include <QPointF>
#include <QSizeF>
#include <QTransform>

class QQuickItem;

namespace Veltrix::UI {

// Maps points and sizes through a transform (an element's transform to another, from
// QQuickItem::itemTransform or built by hand) and places elements by the result.
// UI thread for the element operations.
class TransformHelper {
public:
    explicit TransformHelper(const QTransform& transform) : m_transform(transform), m_inverse(transform.inverted()) {}

    // The helper of the inverse transform; its own Inverse maps as this one does.
    TransformHelper Inverse() const { return TransformHelper(m_inverse, m_transform); }

    QPointF Transform(QPointF point) const { return m_transform.map(point); }
    // The extent between the transformed origin and the transformed (width, height).
    QSizeF Transform(QSizeF size) const;

    void Resize(QSizeF size, QQuickItem* element) const;
    void SetCanvasTopLeft(QPointF point, QQuickItem* element) const;
    // Centres the element on the transformed point.
    void SetCanvasTopLeftCentered(QPointF point, QQuickItem* element) const;

private:
    TransformHelper(const QTransform& transform, const QTransform& inverse) : m_transform(transform), m_inverse(inverse) {}

    QTransform m_transform;
    QTransform m_inverse;
};

} // namespace Veltrix::UI
