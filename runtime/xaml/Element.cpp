#include "runtime/xaml/Element.h"

#include "runtime/Exceptions.h"
#include "runtime/threading/UnhandledException.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/LayoutEvents.h"
#include "runtime/xaml/Markup.h"
#include "runtime/xaml/QmlTypes.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace Runtime::Xaml {

namespace {

// Qt finds the attached-properties factory through the type registration, so the types
// are registered before the first lookup.
QQmlAttachedPropertiesFunc AttachedFunction()
{
    static const QQmlAttachedPropertiesFunc function = [] {
        QmlTypes::Register();
        return qmlAttachedPropertiesFunction(nullptr, &Element::staticMetaObject);
    }();
    return function;
}

// The element's values are its ElementAttached child. Markup reaches them through Qt's
// table of attached objects (filled by Element::qmlAttachedProperties), code through that
// table or the child. Code never fills the table itself: that would give Qt's declarative
// data to an element that markup is still constructing (a control's constructor runs
// first), and markup replaces that data with its own, leaving the first behind with a
// second set of values that the constructor's settings and subscriptions never reach.
ElementAttached* OwnAttached(const QObject& element)
{
    return element.findChild<ElementAttached*>(QString(), Qt::FindDirectChildrenOnly);
}

ElementAttached* Attached(const QQuickItem* element, bool create)
{
    auto* item = const_cast<QQuickItem*>(element);
    if (auto* known = qobject_cast<ElementAttached*>(qmlAttachedPropertiesObject(item, AttachedFunction(), false)))
        return known;
    if (auto* own = OwnAttached(*item))
        return own;
    return create ? new ElementAttached(item) : nullptr;   // owned by the element (QObject parent)
}

ElementAttached* ExistingProperties(const QQuickItem* element) { return Attached(element, false); }

// Qt's layout mirroring (which aligns texts) of an element and, unless they say
// otherwise, of its descendants. Its attached type is not public C++: it is reached by
// name through the imports of a small markup object.
void Mirror(QQuickItem& element, bool mirrored)
{
    const auto scope = Markup::CreateInline("import QtQuick\nQtObject {}");
    QQmlContext* context = qmlContext(scope.get());
    QQmlProperty(&element, QStringLiteral("LayoutMirroring.enabled"), context).write(mirrored);
    QQmlProperty(&element, QStringLiteral("LayoutMirroring.childrenInherit"), context).write(true);
}

bool IsText(const QQuickItem& item)
{
    return item.inherits("QQuickText") || item.inherits("QQuickTextEdit") || item.inherits("QQuickTextInput");
}

// The panels at and below the element arrange again (their mirroring may have changed),
// and left-aligned texts say so explicitly: Qt mirrors only an explicit alignment (an
// implicit one follows the text's script), while a XAML text's alignment is its start.
void RelayoutTree(QQuickItem& element)
{
    element.polish();
    if (IsText(element) && element.property("horizontalAlignment").toInt() == Qt::AlignLeft)
        element.setProperty("horizontalAlignment", int(Qt::AlignLeft));
    for (auto* child : element.childItems())
        RelayoutTree(*child);
}

} // namespace

std::shared_ptr<QQuickItem> Element::TakeOwnedChild(QQuickItem* panel, QQuickItem* child)
{
    auto* props = ExistingProperties(panel);
    if (!props)
        return nullptr;
    auto& owned = props->m_ownedChildren;
    const auto it = std::find_if(owned.begin(), owned.end(), [child](const auto& p) { return p.get() == child; });
    if (it == owned.end())
        return nullptr;
    auto kept = std::move(*it);
    owned.erase(it);
    return kept;
}

ElementAttached::ElementAttached(QObject* element) : QObject(element) {}

ElementAttached::~ElementAttached() = default;

void ElementAttached::SetMargin(Thickness margin)
{
    if (m_margin == margin)
        return;
    m_margin = margin;
    emit LayoutChanged();
}

void ElementAttached::SetHitTestVisible(bool visible)
{
    if (m_hitTestVisible == visible)
        return;
    m_hitTestVisible = visible;
    emit HitTestVisibleChanged();
}

Element::Flow ElementAttached::EffectiveFlow() const
{
    if (m_flow)
        return *m_flow;
    const auto* item = qobject_cast<const QQuickItem*>(parent());
    return item && Element::IsRightToLeft(item->parentItem()) ? Element::RightToLeft : Element::LeftToRight;
}

void ElementAttached::SetFlow(Element::Flow flow)
{
    if (m_flow == flow)
        return;
    m_flow = flow;
    if (auto* item = qobject_cast<QQuickItem*>(parent())) {
        Mirror(*item, flow == Element::RightToLeft);
        RelayoutTree(*item);
    }
    emit LayoutChanged();
}

ElementAttached* Element::qmlAttachedProperties(QObject* object)
{
    if (auto* own = OwnAttached(*object))
        return own;   // given by code before markup first looked
    return new ElementAttached(object);   // owned by the element (QObject parent)
}

ElementAttached* Element::FindProperties(const QQuickItem* element)
{
    return element ? ExistingProperties(element) : nullptr;
}

ElementAttached& Element::Properties(QQuickItem* element)
{
    if (!element)
        throw ArgumentNullException("element");
    return *Attached(element, true);
}

void Element::SetMargin(QQuickItem* element, Thickness margin) { Properties(element).SetMargin(margin); }

Thickness Element::Margin(QQuickItem* element)
{
    const auto* props = ExistingProperties(element);
    return props ? props->Margin() : Thickness{};
}

void Element::SetHorizontalAlignment(QQuickItem* element, Alignment alignment)
{
    Properties(element).SetHorizontalAlignment(alignment);
}

void Element::SetVerticalAlignment(QQuickItem* element, Alignment alignment)
{
    Properties(element).SetVerticalAlignment(alignment);
}

void Element::SetHitTestVisible(QQuickItem* element, bool visible) { Properties(element).SetHitTestVisible(visible); }

bool Element::IsHitTestVisible(const QQuickItem* element)
{
    const auto* props = ExistingProperties(element);
    return !props || props->HitTestVisible();
}

bool Element::IsHitTestVisibleInTree(const QQuickItem* element)
{
    for (auto* item = element; item; item = item->parentItem()) {
        if (!IsHitTestVisible(item))
            return false;
    }
    return true;
}

ElementEvents& Element::Events(QQuickItem* element)
{
    auto& props = Properties(element);
    if (props.m_events)
        return *props.m_events;
    props.m_events = std::make_unique<ElementEvents>(*element);
    const auto sized = [element] { LayoutEvents::SizeChanging(*element); };
    QObject::connect(element, &QQuickItem::widthChanged, &props, sized);
    QObject::connect(element, &QQuickItem::heightChanged, &props, sized);
    QObject::connect(element, &QQuickItem::windowChanged, &props, [element, &props](QQuickWindow* window) {
        if (window)
            LayoutEvents::Entered(*element);
        else
            InvokeReportingFailure([&] { props.m_events->Unloaded(element); });
    });
    return *props.m_events;
}

ElementEvents* Element::FindEvents(const QQuickItem* element)
{
    auto* props = FindProperties(element);
    return props ? props->m_events.get() : nullptr;
}

void Element::SetFlowDirection(QQuickItem* element, FlowDirection direction)
{
    Properties(element).SetFlow(direction == FlowDirection::RightToLeft ? RightToLeft : LeftToRight);
}

FlowDirection Element::GetFlowDirection(const QQuickItem* element)
{
    for (auto* item = element; item; item = item->parentItem()) {
        if (const auto* props = ExistingProperties(item); props && props->m_flow)
            return *props->m_flow == RightToLeft ? FlowDirection::RightToLeft : FlowDirection::LeftToRight;
    }
    return FlowDirection::LeftToRight;
}

void Element::SetSize(QQuickItem* element, QSizeF size)
{
    auto& props = Properties(element);
    props.m_placedWidth = -1;
    props.m_placedHeight = -1;
    props.m_ownWidth = props.m_ownHeight = true;
    element->setSize(size);
    emit props.LayoutChanged();
}

void Element::SetOwnLengths(QQuickItem* element, bool width, bool height)
{
    auto& props = Properties(element);
    if (props.m_ownWidth == width && props.m_ownHeight == height)
        return;
    props.m_ownWidth = width;
    props.m_ownHeight = height;
    emit props.LayoutChanged();
}

void Element::SetClip(QQuickItem* element, std::optional<QRectF> clip)
{
    auto& props = Properties(element);
    props.m_clip = clip;
    // Toggling makes Qt build the clip again from the new rectangle.
    element->setClip(false);
    element->setClip(clip.has_value());
}

std::optional<QRectF> Element::Clip(const QQuickItem* element)
{
    const auto* props = FindProperties(element);
    return props ? props->m_clip : std::nullopt;
}

QRectF Element::ClipRect(const QQuickItem& element, QRectF bounds)
{
    return Clip(&element).value_or(bounds);
}

void Element::SetVisibility(QQuickItem* element, Visibility visibility)
{
    if (!element)
        throw ArgumentNullException("element");
    element->setVisible(visibility == Visibility::Visible);
}

Visibility Element::GetVisibility(const QQuickItem* element)
{
    return element && element->isVisible() ? Visibility::Visible : Visibility::Collapsed;
}

std::vector<QQuickItem*> Element::Children(const QQuickItem* panel)
{
    if (!panel)
        return {};
    const auto items = panel->childItems();
    return {items.begin(), items.end()};
}

void Element::AppendChild(QQuickItem* panel, std::shared_ptr<QQuickItem> child)
{
    if (!panel)
        throw ArgumentNullException("panel");
    InsertChild(panel, panel->childItems().size(), std::move(child));
}

void Element::InsertChild(QQuickItem* panel, std::size_t index, std::shared_ptr<QQuickItem> child)
{
    if (!panel)
        throw ArgumentNullException("panel");
    if (!child)
        throw ArgumentNullException("child");
    if (child->parent())
        throw InvalidOperationException("An element owned by its markup cannot be added to another panel.");
    RemoveFromParent(child.get());
    const auto siblings = panel->childItems();
    child->setParentItem(panel);
    if (index < static_cast<std::size_t>(siblings.size()))
        child->stackBefore(siblings.at(static_cast<qsizetype>(index)));
    Properties(panel).m_ownedChildren.push_back(std::move(child));
}

void Element::RemoveFromParent(QQuickItem* element)
{
    if (!element)
        return;
    auto* panel = element->parentItem();
    if (!panel)
        return;
    auto kept = TakeOwnedChild(panel, element);
    element->setParentItem(nullptr);
    // The element may be removed by a handler of its own event (a close button taking its
    // popup away) while Qt and the pointer router are still delivering that event to it
    // and its later handlers: the panel lets go of it once the event is over.
    if (kept)
        ReleaseLater(std::move(kept));
}

void Element::ReleaseLater(std::shared_ptr<QQuickItem> element)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [element = std::move(element)] {}, Qt::QueuedConnection);
}

void Element::ClearChildren(QQuickItem* panel)
{
    for (auto* child : Children(panel))
        RemoveFromParent(child);
}

} // namespace Runtime::Xaml
