#include "runtime/xaml/Control.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/VisualStateManager.h"
#include "runtime/xaml/XamlParseException.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Runtime::Xaml {

namespace {

constexpr std::uint32_t MousePointerId = 1;

Control* ParentControl(const QQuickItem* item)
{
    for (auto* parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (auto* control = qobject_cast<Control*>(parent))
            return control;
    }
    return nullptr;
}

// Depth-first search of the object tree below `object` for `name`, not entering nested
// controls (their names are their own).
QObject* FindInScope(QObject* object, const QString& name)
{
    for (QObject* child : object->children()) {
        if (child->objectName() == name)
            return child;
        if (qobject_cast<Control*>(child))
            continue;
        if (QObject* found = FindInScope(child, name))
            return found;
    }
    return nullptr;
}

// The topmost visible, hit-test-visible item under the point, deepest first; nested
// controls count as leaves.
QQuickItem* DeepestAt(QQuickItem* item, QPointF scenePos, const QQuickItem* owner)
{
    if (!item->isVisible() || !Element::IsHitTestVisible(item))
        return nullptr;
    const bool inside = item->contains(item->mapFromScene(scenePos));
    if (item != owner && qobject_cast<Control*>(item))
        return inside ? item : nullptr;
    auto children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](auto* a, auto* b) { return a->z() < b->z(); });
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto* hit = DeepestAt(*it, scenePos, owner))
            return hit;
    }
    return inside ? item : nullptr;
}

double DragDistance() { return QGuiApplication::styleHints()->startDragDistance(); }

} // namespace

Control::Control(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
}

// The content goes first: its bindings use a context that the control also owns.
Control::~Control() { ClearContent(); }

QObject* Control::FindObject(std::string_view name) const
{
    if (!m_content || name.empty())
        return nullptr;
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (m_content->objectName() == wanted)
        return m_content;
    return FindInScope(m_content, wanted);
}

void Control::ThrowMissing(std::string_view name, const QObject* found, const QMetaObject& expected) const
{
    const std::string markup = m_contentSource.empty() ? std::string("(no markup)") : m_contentSource;
    if (!found)
        throw XamlParseException("Markup " + markup + " has no element named '" + std::string(name) + "'");
    throw XamlParseException("Element '" + std::string(name) + "' of markup " + markup + " is a " +
                             found->metaObject()->className() + ", not a " + expected.className());
}

bool Control::GoToState(std::string_view stateName, bool useTransitions)
{
    return VisualStateManager::GoToState(*this, stateName, useTransitions);
}

std::string Control::CurrentState(std::string_view groupName) const
{
    return VisualStateManager::CurrentState(*this, groupName);
}

void Control::SetContent(QQuickItem* content, std::string source)
{
    ClearContent();
    m_content = content;
    m_contentSource = std::move(source);
    if (!content)
        return;
    const auto followContent = [this] {
        if (!m_content)
            return;
        const double w = m_content->implicitWidth() > 0 ? m_content->implicitWidth() : m_content->width();
        const double h = m_content->implicitHeight() > 0 ? m_content->implicitHeight() : m_content->height();
        setImplicitSize(w, h);
    };
    followContent();
    connect(content, &QQuickItem::implicitWidthChanged, this, followContent);
    connect(content, &QQuickItem::implicitHeightChanged, this, followContent);
    content->setPosition({0, 0});
    if (width() > 0 || height() > 0)
        content->setSize(size());
}

void Control::ClearContent()
{
    if (!m_content)
        return;
    disconnect(m_content, nullptr, this, nullptr);
    // The markup tree is the control's child: the control destroys it.
    std::unique_ptr<QQuickItem> old(m_content.data());
    m_content = nullptr;
    old.reset();
    m_contentSource.clear();
}

void Control::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    if (m_content)
        m_content->setSize(newGeometry.size());
    SizeChangedEventArgs args{oldGeometry.size(), newGeometry.size()};
    SizeChanged(this, args);
}

void Control::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change != ItemSceneChange)
        return;
    if (data.window) {
        OnEnteringWindow();
        Loaded(this);
    } else {
        m_pointers.clear();
        m_gesture.reset();
        Unloaded(this);
    }
}

template <typename Args>
void Control::Route(Event<Args> Control::*event, Args& args)
{
    QPointer<Control> target = this;
    while (target) {
        // A handler may remove or destroy the control: find the next one afterwards,
        // from the control's place at that time.
        (target->*event)(target.data(), args);
        if (args.Handled() || !target)
            return;
        target = ParentControl(target);
    }
}

// Manipulation arguments carry Handled as a field; they are raised on the control only.
void Control::RaiseManipulation(Event<ManipulationRoutedEventArgs> Control::*event,
                                void (Control::*step)(ManipulationRoutedEventArgs&), QPointF scenePos)
{
    ManipulationRoutedEventArgs args;
    args.Mode = m_manipulationMode;
    args.Position = mapFromScene(scenePos);
    if (m_gesture) {
        args.Delta.Translation = AxesOf(scenePos - m_gesture->lastScene);
        args.Cumulative.Translation = AxesOf(scenePos - m_gesture->startScene);
    }
    QPointer<Control> self = this;
    (this->*step)(args);
    if (self)
        (this->*event)(this, args);
}

QPointF Control::AxesOf(QPointF translation) const
{
    return {HasMode(m_manipulationMode, ManipulationModes::TranslateX) ? translation.x() : 0.0,
            HasMode(m_manipulationMode, ManipulationModes::TranslateY) ? translation.y() : 0.0};
}

QQuickItem* Control::HitTest(QPointF scenePos)
{
    auto* hit = DeepestAt(this, scenePos, this);
    return hit ? hit : this;
}

bool Control::PointerDown(std::uint32_t id, PointerDeviceType device, QPointF scenePos)
{
    if (!Element::IsHitTestVisibleInTree(this) || !isEnabled())
        return false;
    m_pointers[id] = Pointer{device, true};
    const bool startsGesture = !m_gesture;
    if (startsGesture)
        m_gesture = Gesture{id, scenePos, scenePos};
    QPointer<Control> self = this;
    PointerRoutedEventArgs args(id, device, true, scenePos, HitTest(scenePos));
    Route(&Control::PointerPressed, args);
    if (!self || !startsGesture || !m_gesture || m_manipulationMode == ManipulationModes::None ||
        m_manipulationMode == ManipulationModes::System)
        return true;
    m_gesture->starting = true;
    RaiseManipulation(&Control::ManipulationStarting, &Control::OnManipulationStarting, scenePos);
    return true;
}

void Control::PointerMove(std::uint32_t id, QPointF scenePos)
{
    const auto it = m_pointers.find(id);
    if (it == m_pointers.end())
        return;
    Pointer& pointer = it->second;
    const bool inside = contains(mapFromScene(scenePos));
    QPointer<Control> self = this;
    if (inside) {
        pointer.inside = true;
        PointerRoutedEventArgs args(id, pointer.device, true, scenePos, HitTest(scenePos));
        Route(&Control::PointerMoved, args);
    } else if (pointer.inside) {
        pointer.inside = false;
        PointerRoutedEventArgs args(id, pointer.device, true, scenePos, this);
        Route(&Control::PointerExited, args);
    }
    if (self && m_gesture && m_gesture->pointerId == id)
        GestureMove(scenePos);
}

void Control::GestureMove(QPointF scenePos)
{
    Gesture& gesture = *m_gesture;
    const QPointF total = scenePos - gesture.startScene;
    const bool beyond = std::hypot(total.x(), total.y()) >= DragDistance();
    gesture.moved = gesture.moved || beyond;
    QPointer<Control> self = this;
    if (gesture.starting && !gesture.started && beyond && !AxesOf(total).isNull()) {
        gesture.started = true;
        RaiseManipulation(&Control::ManipulationStarted, &Control::OnManipulationStarted, scenePos);
    }
    if (!self || !m_gesture)
        return;
    if (m_gesture->started && scenePos != m_gesture->lastScene)
        RaiseManipulation(&Control::ManipulationDelta, &Control::OnManipulationDelta, scenePos);
    if (self && m_gesture)
        m_gesture->lastScene = scenePos;
}

void Control::PointerEnd(std::uint32_t id, QPointF scenePos, EndKind kind)
{
    const auto it = m_pointers.find(id);
    if (it == m_pointers.end())
        return;
    const Pointer pointer = it->second;
    m_pointers.erase(it);
    std::optional<Gesture> gesture;
    if (m_gesture && m_gesture->pointerId == id)
        gesture.swap(m_gesture);

    QPointer<Control> self = this;
    if (kind != EndKind::Released || pointer.inside) {
        PointerRoutedEventArgs args(id, pointer.device, false, scenePos, HitTest(scenePos));
        Route(kind == EndKind::Released   ? &Control::PointerReleased
              : kind == EndKind::Canceled ? &Control::PointerCanceled
                                          : &Control::PointerCaptureLost,
              args);
    }
    if (!self || !gesture)
        return;
    const QPointF travel = scenePos - gesture->startScene;
    const bool moved = gesture->moved || std::hypot(travel.x(), travel.y()) >= DragDistance();
    if (kind == EndKind::Released && pointer.inside && !moved) {
        TappedRoutedEventArgs args(scenePos, HitTest(scenePos));
        Route(&Control::Tapped, args);
    }
    if (self && gesture->starting) {
        m_gesture = gesture;   // for the cumulative translation of the completion
        RaiseManipulation(&Control::ManipulationCompleted, &Control::OnManipulationCompleted, scenePos);
        if (self)
            m_gesture.reset();
    }
}

void Control::EndAllPointers(PointerDeviceType device, EndKind kind)
{
    std::vector<std::uint32_t> ids;
    for (const auto& [id, pointer] : m_pointers) {
        if (pointer.device == device)
            ids.push_back(id);
    }
    QPointer<Control> self = this;
    const QPointF nowhere = mapToScene(QPointF(-1, -1));
    for (const auto id : ids) {
        if (!self)
            return;
        PointerEnd(id, m_gesture && m_gesture->pointerId == id ? m_gesture->lastScene : nowhere, kind);
    }
}

void Control::mousePressEvent(QMouseEvent* event)
{
    if (!PointerDown(MousePointerId, PointerDeviceType::Mouse, event->scenePosition()))
        event->ignore();
}

void Control::mouseMoveEvent(QMouseEvent* event) { PointerMove(MousePointerId, event->scenePosition()); }

void Control::mouseReleaseEvent(QMouseEvent* event)
{
    PointerEnd(MousePointerId, event->scenePosition(), EndKind::Released);
}

void Control::mouseUngrabEvent() { EndAllPointers(PointerDeviceType::Mouse, EndKind::CaptureLost); }

void Control::touchEvent(QTouchEvent* event)
{
    if (event->type() == QEvent::TouchCancel) {
        EndAllPointers(PointerDeviceType::Touch, EndKind::Canceled);
        return;
    }
    QPointer<Control> self = this;
    for (const auto& point : event->points()) {
        if (!self)
            return;
        const auto id = static_cast<std::uint32_t>(point.id());
        switch (point.state()) {
        case QEventPoint::Pressed:
            if (PointerDown(id, PointerDeviceType::Touch, point.scenePosition()))
                event->setExclusiveGrabber(point, this);
            break;
        case QEventPoint::Updated:
            PointerMove(id, point.scenePosition());
            break;
        case QEventPoint::Released:
            PointerEnd(id, point.scenePosition(), EndKind::Released);
            break;
        default:
            break;
        }
    }
}

void Control::touchUngrabEvent() { EndAllPointers(PointerDeviceType::Touch, EndKind::Canceled); }

} // namespace Runtime::Xaml
