/*
 * Finds the element a pointer lands on by walking the item tree depth-first from a root, visiting
 * children from the topmost down, and taking an element itself only where it draws something.
 * Draws decides that for each kind of element; Takes rules out a whole subtree that is hidden,
 * disabled or not hit-test visible.
 */
#include "runtime/xaml/HitTest.h"

#include "runtime/xaml/BitmapItem.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Panel.h"

#include <QColor>
#include <QQuickItem>
#include <QUrl>

#include <algorithm>

namespace Runtime::Xaml {

namespace {

bool IsFilledRectangle(const QQuickItem& item)
{
    // Any gradient counts as a fill, whatever the colour.
    if (item.property("gradient").value<QObject*>())
        return true;
    return item.property("color").value<QColor>().alpha() > 0;
}

bool Takes(const QQuickItem& item)
{
    return item.isVisible() && item.isEnabled() && Element::IsHitTestVisible(&item);
}

} // namespace

bool HitTest::Draws(const QQuickItem& element)
{
    if (const auto* panel = qobject_cast<const Panel*>(&element))
        return panel->HasBackground();
    if (const auto* bitmap = qobject_cast<const BitmapItem*>(&element))
        return bitmap->Source() && !bitmap->Source()->isNull();
    if (element.inherits("QQuickImageBase"))
        return !element.property("source").toUrl().isEmpty();
    if (element.inherits("QQuickText") || element.inherits("QQuickTextEdit") || element.inherits("QQuickTextInput") ||
        element.inherits("QQuickFlickable"))
        return true;
    if (element.inherits("QQuickRectangle"))
        return IsFilledRectangle(element);
    return element.flags().testFlag(QQuickItem::ItemHasContents);
}

QQuickItem* HitTest::ElementAt(QQuickItem* root, QPointF scenePos)
{
    if (!root || !Takes(*root))
        return nullptr;
    const QPointF local = root->mapFromScene(scenePos);
    const bool inside = root->contains(local);
    // A clipping element cuts off its whole subtree outside the clip, its children included.
    if (root->clip() && !root->clipRect().contains(local))
        return nullptr;
    auto children = root->childItems();
    // stable_sort keeps child order among equal z, so walking backwards tests the highest z first
    // and, within one z, the last child first.
    std::stable_sort(children.begin(), children.end(), [](auto* a, auto* b) { return a->z() < b->z(); });
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Children are tested even when the point is outside this element, since they may lie
        // beyond its bounds.
        if (auto* hit = ElementAt(*it, scenePos))
            return hit;
    }
    return inside && Draws(*root) ? root : nullptr;
}

} // namespace Runtime::Xaml
