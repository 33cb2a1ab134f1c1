/*
 * Lays visible children out in one line in two passes: it measures each child and sets the panel's
 * implicit size, then places the children one after another at their measured lengths.
 */
#include "runtime/xaml/StackPanel.h"

namespace Runtime::Xaml {

StackPanel::StackPanel(QQuickItem* parent) : Panel(parent) {}

void StackPanel::SetOrientation(Orientation orientation)
{
    if (m_orientation == orientation)
        return;
    m_orientation = orientation;
    // polish() requests a new layout pass so the children are placed again in the new direction.
    polish();
    emit OrientationChanged();
}

void StackPanel::Arrange()
{
    const bool vertical = m_orientation == Vertical;
    // along sums the lengths and across keeps the largest cross size. For example, vertical
    // children 30 and 50 tall and 100 and 80 wide give an implicit size of 100 x 80.
    double along = 0, across = 0;
    std::vector<std::pair<QQuickItem*, double>> placements;
    for (auto* child : VisibleChildren()) {
        auto& props = Element::Properties(child);
        // Along the stack a child keeps its own size; across it the panel may stretch it.
        const QSizeF desired = vertical
            ? DesiredSize(child, props.HorizontalAlignment() == Element::Stretch, false)
            : DesiredSize(child, false, props.VerticalAlignment() == Element::Stretch);
        const double length = vertical ? desired.height() : desired.width();
        across = std::max(across, vertical ? desired.width() : desired.height());
        placements.emplace_back(child, length);
        along += length;
    }
    if (vertical)
        setImplicitSize(across, along);
    else
        setImplicitSize(along, across);

    // Across the stack each child gets the panel's full width or height, and the offsets run 0,
    // 30, 80 for the example above.
    double offset = 0;
    for (const auto& [child, length] : placements) {
        // Along the stack the child keeps its own length.
        if (vertical)
            Place(child, QRectF(0, offset, width(), length), true, false);
        else
            Place(child, QRectF(offset, 0, length, height()), false, true);
        offset += length;
    }
}

} // namespace Runtime::Xaml
