#include "runtime/xaml/Panel.h"

#include "runtime/xaml/Element.h"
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

// One axis of a child as the panel sees it: its length, its implicit length, the length
// the panel gave it at the last layout (negative when it left it to the child), and
// whether that length is the child's own (Element::SetOwnLengths).
class Axis {
public:
    Axis(QQuickItem& child, bool horizontal, qreal& placed, bool own)
        : m_child(child), m_horizontal(horizontal), m_placed(placed), m_own(own) {}

    double Length() const { return m_horizontal ? m_child.width() : m_child.height(); }
    double Implicit() const { return m_horizontal ? m_child.implicitWidth() : m_child.implicitHeight(); }

    // Sized by someone other than the panel (a style, markup, code): the panel keeps that
    // length, as XAML keeps an explicit Width or Height. Without an own length it is told
    // from the child's implicit length, which fails where the two happen to agree: a
    // picture that keeps its aspect reports the height its width gives it, so a styled
    // button laid out once while collapsed can show its styled height as its natural one.
    bool IsExplicit() const
    {
        if (m_own)
            return true;
        return m_placed < 0 ? Length() > 0 && Length() != Implicit() : Length() != m_placed;
    }

    // The length the child asks for when it may stretch, or when it does not.
    double Desired(bool stretched) const
    {
        if (IsExplicit())
            return Length();
        return stretched || (m_placed >= 0 && Implicit() > 0) ? Implicit() : Length();
    }

    // The panel stops sizing the axis: it follows the child's implicit length again
    // (a child without one keeps the length it has).
    void Release()
    {
        if (m_placed < 0)
            return;
        if (!IsExplicit() && Implicit() > 0) {
            if (m_horizontal)
                m_child.resetWidth();
            else
                m_child.resetHeight();
        }
        m_placed = -1;
    }

    void Stretch(double length)
    {
        if (m_horizontal)
            m_child.setWidth(length);
        else
            m_child.setHeight(length);
        m_placed = Length();
    }

private:
    QQuickItem& m_child;
    bool m_horizontal;
    qreal& m_placed;
    bool m_own;
};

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

// Places a child on one axis: stretched, or aligned at its own length (an explicit
// length centred where it would stretch; a child that may not stretch at the start).
std::pair<double, double> PlaceAxis(Axis axis, Element::Alignment alignment, bool stretchable, double start,
                                    double room)
{
    const bool stretch = stretchable && alignment == Element::Stretch && !axis.IsExplicit();
    if (stretch) {
        const auto placed = AlignAxis(Element::Stretch, start, room, 0);
        axis.Stretch(placed.second);
        return placed;
    }
    axis.Release();
    if (alignment == Element::Stretch)
        alignment = stretchable ? Element::Center : Element::Start;
    return AlignAxis(alignment, start, room, axis.Length());
}

} // namespace

QSizeF Panel::DesiredSize(QQuickItem* child, bool stretchedX, bool stretchedY)
{
    auto& props = Element::Properties(child);
    const Thickness margin = props.Margin();
    const double width = Axis(*child, true, props.m_placedWidth, props.m_ownWidth).Desired(stretchedX);
    const double height = Axis(*child, false, props.m_placedHeight, props.m_ownHeight).Desired(stretchedY);
    return {width + margin.Left + margin.Right, height + margin.Top + margin.Bottom};
}

void Panel::Place(QQuickItem* child, const QRectF& slot, bool stretchableX, bool stretchableY)
{
    auto& props = Element::Properties(child);
    const Thickness m = props.Margin();
    const auto [x, width] = PlaceAxis(Axis(*child, true, props.m_placedWidth, props.m_ownWidth), props.HorizontalAlignment(),
                                      stretchableX, slot.x() + m.Left, slot.width() - m.Left - m.Right);
    const auto [y, height] = PlaceAxis(Axis(*child, false, props.m_placedHeight, props.m_ownHeight), props.VerticalAlignment(),
                                       stretchableY, slot.y() + m.Top, slot.height() - m.Top - m.Bottom);
    // Right to left, the panel's arrangement is mirrored.
    child->setPosition({Element::IsRightToLeft(this) ? this->width() - x - width : x, y});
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

QRectF Panel::clipRect() const { return Element::ClipRect(*this, QQuickItem::clipRect()); }

} // namespace Runtime::Xaml
