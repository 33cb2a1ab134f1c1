#include "runtime/xaml/Panel.h"

#include "runtime/xaml/LayoutEvents.h"

#include <QQuickWindow>
#include <QSGRectangleNode>

namespace Runtime::Xaml {

Panel::Panel(QQuickItem* parent) : QQuickItem(parent) {}

void Panel::SetBackground(QColor color)
{
    if (m_background == color)
        return;
    m_background = color;
    setFlag(ItemHasContents, m_background.isValid() && m_background.alpha() > 0);
    update();
    emit BackgroundChanged();
}

void Panel::UpdateLayout() { ArrangeNow(); }

void Panel::ArrangeNow()
{
    Arrange();
    LayoutEvents::Arranged();
}

namespace {

// Whether a child's length on one axis, which the panel gave it at the last layout, goes
// back to its implicit length: only a child that has one does, and only while nothing
// else changed the length since.
bool FollowsImplicit(double length, double placed, double implicit) { return implicit > 0 && length == placed; }

} // namespace

QSizeF Panel::DesiredSize(QQuickItem* child, bool stretchedX, bool stretchedY)
{
    const auto& props = Element::Properties(child);
    const Thickness margin = props.Margin();
    const double width = stretchedX || FollowsImplicit(child->width(), props.m_placedWidth, child->implicitWidth())
        ? child->implicitWidth()
        : child->width();
    const double height = stretchedY || FollowsImplicit(child->height(), props.m_placedHeight, child->implicitHeight())
        ? child->implicitHeight()
        : child->height();
    return {width + margin.Left + margin.Right, height + margin.Top + margin.Bottom};
}

namespace {

// Offset and length of a child along one axis of its slot.
std::pair<double, double> AlignAxis(Element::Alignment alignment, double start, double room, double own)
{
    switch (alignment) {
    case Element::Stretch:
        return {start, std::max(0.0, room)};
    case Element::Start:
        return {start, own};
    case Element::Center:
        return {start + (room - own) / 2, own};
    case Element::End:
        return {start + room - own, own};
    }
    return {start, own};
}

// A child that may not stretch on an axis sits at its start there.
Element::Alignment StartIfStretch(Element::Alignment alignment)
{
    return alignment == Element::Stretch ? Element::Start : alignment;
}

} // namespace

void Panel::Place(QQuickItem* child, const QRectF& slot, bool stretchableX, bool stretchableY)
{
    auto& props = Element::Properties(child);
    const Thickness m = props.Margin();
    const bool stretchX = stretchableX && props.HorizontalAlignment() == Element::Stretch;
    const bool stretchY = stretchableY && props.VerticalAlignment() == Element::Stretch;
    // An axis the panel stops sizing goes back to following the child's implicit size,
    // unless something else has sized it since.
    if (!stretchX && FollowsImplicit(child->width(), std::exchange(props.m_placedWidth, -1), child->implicitWidth()))
        child->resetWidth();
    if (!stretchY && FollowsImplicit(child->height(), std::exchange(props.m_placedHeight, -1), child->implicitHeight()))
        child->resetHeight();
    const auto [x, width] = AlignAxis(stretchX ? Element::Stretch : StartIfStretch(props.HorizontalAlignment()),
                                      slot.x() + m.Left, slot.width() - m.Left - m.Right, child->width());
    const auto [y, height] = AlignAxis(stretchY ? Element::Stretch : StartIfStretch(props.VerticalAlignment()),
                                       slot.y() + m.Top, slot.height() - m.Top - m.Bottom, child->height());
    child->setPosition({x, y});
    if (stretchX) {
        child->setWidth(width);
        props.m_placedWidth = child->width();
    }
    if (stretchY) {
        child->setHeight(height);
        props.m_placedHeight = child->height();
    }
}

std::vector<QQuickItem*> Panel::VisibleChildren() const
{
    std::vector<QQuickItem*> visible;
    for (auto* child : childItems()) {
        if (child->isVisible())
            visible.push_back(child);
    }
    return visible;
}

void Panel::Watch(QQuickItem* child)
{
    const auto relayout = [this] { polish(); };
    connect(child, &QQuickItem::visibleChanged, this, relayout);
    connect(child, &QQuickItem::implicitWidthChanged, this, relayout);
    connect(child, &QQuickItem::implicitHeightChanged, this, relayout);
    connect(child, &QQuickItem::widthChanged, this, relayout);
    connect(child, &QQuickItem::heightChanged, this, relayout);
    connect(&Element::Properties(child), &ElementAttached::LayoutChanged, this, relayout);
}

void Panel::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        Watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        if (auto* props = Element::FindProperties(data.item))
            disconnect(props, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void Panel::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        polish();
}

void Panel::componentComplete()
{
    QQuickItem::componentComplete();
    ArrangeNow();
}

void Panel::updatePolish() { ArrangeNow(); }

QSGNode* Panel::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    if (!m_background.isValid() || m_background.alpha() == 0 || !window()) {
        delete old;   // the scene graph hands node ownership back to the item
        return nullptr;
    }
    auto* node = static_cast<QSGRectangleNode*>(old);
    if (!node)
        node = window()->createRectangleNode();
    node->setRect(boundingRect());
    node->setColor(m_background);
    return node;
}

} // namespace Runtime::Xaml
