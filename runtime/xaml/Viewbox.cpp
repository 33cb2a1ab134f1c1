/*
 * Lays out the first child item at its natural size and scales it about its top-left corner by a
 * factor chosen from the stretch and direction, then centres the scaled result.
 */
#include "runtime/xaml/Viewbox.h"

namespace Runtime::Xaml {

namespace {

QSizeF NaturalSize(const QQuickItem* child)
{
    const double w = child->implicitWidth() > 0 ? child->implicitWidth() : child->width();
    const double h = child->implicitHeight() > 0 ? child->implicitHeight() : child->height();
    return {w, h};
}

} // namespace

Viewbox::Viewbox(QQuickItem* parent) : Panel(parent) {}

void Viewbox::SetStretch(Stretch stretch)
{
    if (m_stretch == stretch)
        return;
    m_stretch = stretch;
    polish();
    emit StretchChanged();
}

void Viewbox::SetStretchDirection(StretchDirection direction)
{
    if (m_direction == direction)
        return;
    m_direction = direction;
    emit StretchChanged();
    polish();
}

void Viewbox::Arrange()
{
    const auto children = childItems();
    if (children.isEmpty())
        return;
    QQuickItem* child = children.first();
    const QSizeF natural = NaturalSize(child);
    // The box reports the child's natural size as its own implicit size. A zero width or height
    // stops here, before the divisions below.
    setImplicitSize(natural.width(), natural.height());
    if (natural.isEmpty())
        return;
    const double sx = width() / natural.width();
    const double sy = height() / natural.height();
    switch (m_stretch) {
    case None: m_scale = 1; break;
    case Uniform: m_scale = std::min(sx, sy); break;
    // Item scale is uniform: a Fill box scales by the larger factor, like UniformToFill.
    case Fill:
    case UniformToFill: m_scale = std::max(sx, sy); break;
    }
    if (m_direction == DownOnly)
        m_scale = std::min(m_scale, 1.0);
    else if (m_direction == UpOnly)
        m_scale = std::max(m_scale, 1.0);
    child->setSize(natural);
    child->setTransformOrigin(QQuickItem::TopLeft);
    child->setScale(m_scale);
    // Example: a 200x100 box and a 100x100 child give sx 2 and sy 1. Uniform scales by 1 and
    // places the child at (50,0); UniformToFill scales by 2 and places it at (0,-50).
    child->setPosition({(width() - natural.width() * m_scale) / 2, (height() - natural.height() * m_scale) / 2});
}

} // namespace Runtime::Xaml
