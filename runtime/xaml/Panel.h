#pragma once

#include "runtime/xaml/Element.h"

#include <QColor>
#include <QQuickItem>

namespace Runtime::Xaml {

// Base of the layout panels: arranges its visible children whenever they, their
// attached layout properties or the panel's size change (on the next polish, or at once
// through UpdateLayout), and fills itself with an optional background colour. A panel
// with a background (a transparent one too) takes presses over its whole area; without
// one (the default) it lets them through to what lies below.
class Panel : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QColor background READ Background WRITE SetBackground NOTIFY BackgroundChanged)

public:
    explicit Panel(QQuickItem* parent = nullptr);

    QColor Background() const { return m_background; }
    // An invalid colour removes the background.
    void SetBackground(QColor color);
    bool HasBackground() const { return m_background.isValid(); }

    // Arranges the children now instead of at the next polish.
    void UpdateLayout();

signals:
    void BackgroundChanged();

public:
    // The element's clip (Element::SetClip) where it has one.
    QRectF clipRect() const override;

protected:
    // Positions and sizes the visible children and sets the panel's implicit size.
    virtual void Arrange() = 0;

    // The size a child asks for along each axis, margins included: its implicit size on
    // an axis the panel sizes (its own size there is the panel's doing), else its own
    // size, which follows its implicit size. So a text whose content grows, or a picture
    // that arrives late, is laid out at its new size. A size that is the child's own
    // (Element::SetSize, a style's, Element::SetOwnLengths) or that markup or code set (one
    // that differs from the implicit size, or from what the panel gave) is explicit: the
    // panel keeps it, centring the child where it would stretch it, as XAML does with an
    // explicit Width or Height.
    static QSizeF DesiredSize(QQuickItem* child, bool stretchedX, bool stretchedY);
    // Puts a child into a slot of the panel: margins taken off, then stretched (on an
    // axis where it may) or aligned at its own size; mirrored when the panel flows right
    // to left.
    void Place(QQuickItem* child, const QRectF& slot, bool stretchableX = true, bool stretchableY = true);
    std::vector<QQuickItem*> VisibleChildren() const;

    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    void ArrangeNow();
    void Watch(QQuickItem* child);

    QColor m_background;
};

} // namespace Runtime::Xaml
