/*
 * Turns the window's mouse and touch input into XAML-style pointer events. An event filter sees
 * each event before Qt delivers it and passes it on unchanged. Each pointer is keyed by device
 * type and id: m_pressed holds the press under way (source, manipulating control, start and last
 * positions, whether it moved or ended), and m_over holds the ancestor chain under the pointer,
 * from which Exited is raised on elements it leaves. Down, Move and Up hit-test, refresh that
 * chain, bubble Pressed, Moved or Released from the hit element upward, raise Tapped for a press
 * released over its source without travel, and feed positions to the nearest manipulating control.
 * A Qt item grabbing a pointer mid-press ends that press as CaptureLost or Canceled.
 */
#include "runtime/xaml/PointerRouter.h"

#include "runtime/threading/UnhandledException.h"
#include "runtime/xaml/Control.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/HitTest.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace Runtime::Xaml {

namespace {

// The mouse has a single id, so each map holds at most one mouse entry.
constexpr std::uint32_t MousePointerId = 1;

// The platform's drag threshold: a press that travels at least this far in a straight line is no
// longer a tap.
double DragDistance() { return QGuiApplication::styleHints()->startDragDistance(); }

// Pointers to event members let one routing path raise any event kind on either a control's events
// or an element's.
template <typename Args>
using ControlEvent = Control::Event<Args> Control::*;
template <typename Args>
using ElementEvent = ElementEvents::Event<Args> ElementEvents::*;

std::pair<ControlEvent<PointerRoutedEventArgs>, ElementEvent<PointerRoutedEventArgs>> EventsOf(PointerEventKind kind)
{
    switch (kind) {
    case PointerEventKind::Pressed: return {&Control::PointerPressed, &ElementEvents::PointerPressed};
    case PointerEventKind::Moved: return {&Control::PointerMoved, &ElementEvents::PointerMoved};
    case PointerEventKind::Released: return {&Control::PointerReleased, &ElementEvents::PointerReleased};
    case PointerEventKind::Exited: return {&Control::PointerExited, &ElementEvents::PointerExited};
    case PointerEventKind::Canceled: return {&Control::PointerCanceled, &ElementEvents::PointerCanceled};
    // CaptureLost falls through to the final return, so every kind yields a pair.
    case PointerEventKind::CaptureLost: break;
    }
    return {&Control::PointerCaptureLost, &ElementEvents::PointerCaptureLost};
}

// Raises one event on one element: on its control events when it is a control, then on
// its element events. A handler may remove or destroy the element.
template <typename Args>
void RaiseOn(QQuickItem* item, ControlEvent<Args> controlEvent, ElementEvent<Args> elementEvent, Args& args)
{
    QPointer<QQuickItem> alive = item;
    if (auto* control = qobject_cast<Control*>(item))
        (control->*controlEvent)(control, args);
    // A control handler that sets Handled also keeps the same element's element events from
    // running.
    if (args.Handled() || !alive)
        return;
    if (auto* events = Element::FindEvents(alive))
        (events->*elementEvent)(alive, args);
}

// Raises the event from the original source up through its ancestors until handled; the
// next ancestor is found after each element's handlers ran, from its place then (the
// parent it had when a handler took it out of the tree).
template <typename Args>
void Bubble(ControlEvent<Args> controlEvent, ElementEvent<Args> elementEvent, Args& args)
{
    QPointer<QQuickItem> target = args.OriginalSource();
    while (target && !args.Handled()) {
        // The parent is taken before the handlers run, because a handler may remove or destroy the
        // target.
        QPointer<QQuickItem> parent = target->parentItem();
        // A disabled element raises nothing, but the event still bubbles on to its ancestors.
        if (target->isEnabled())
            RaiseOn(target.data(), controlEvent, elementEvent, args);
        QQuickItem* now = target ? target->parentItem() : nullptr;
        // A target a handler destroyed is null and one it removed has no parent; either way the
        // saved parent continues the route.
        target = now ? now : parent.data();
    }
}

// A destroyed entry compares as null and so never matches a live item.
bool Contains(const std::vector<QPointer<QQuickItem>>& items, const QQuickItem* item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

} // namespace

// The nearest control around the source that takes part in manipulations.
Control* PointerRouter::ManipulatedBy(QQuickItem* source)
{
    // Starts at the source itself, so a manipulating control pressed directly is found first.
    for (auto* item = source; item; item = item->parentItem()) {
        if (auto* control = qobject_cast<Control*>(item); control && control->Manipulates())
            return control;
    }
    return nullptr;
}

PointerRouter::PointerRouter(QQuickWindow& window) : m_window(window) { m_window.installEventFilter(this); }

PointerRouter::~PointerRouter() { m_window.removeEventFilter(this); }

// Whatever a handler throws is reported here at the latest: nothing travels into Qt.
bool PointerRouter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        InvokeReportingFailure([&] { OnMouse(static_cast<const QMouseEvent&>(*event)); });
        break;
    case QEvent::Leave:
        // The mouse left the window: it is over nothing of it.
        InvokeReportingFailure([&] { UpdateOver(MousePointerId, PointerDeviceType::Mouse, {-1, -1}, nullptr); });
        break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        InvokeReportingFailure([&] { OnTouch(static_cast<const QTouchEvent&>(*event)); });
        break;
    default:
        break;
    }
    // The base filter returns false, so the event always continues to Qt's items; routing here
    // only observes.
    return QObject::eventFilter(watched, event);
}

void PointerRouter::OnMouse(const QMouseEvent& event)
{
    // Qt's mouse events made from unhandled touch: the touch itself was routed.
    if (event.pointingDevice()->type() != QInputDevice::DeviceType::Mouse)
        return;
    // Each device is connected once, on its first event, so grabs on it can end presses.
    Watch(event.pointingDevice());
    const QPointF at = event.scenePosition();
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        if (event.button() == Qt::LeftButton)
            Down(MousePointerId, PointerDeviceType::Mouse, at);
        break;
    case QEvent::MouseMove:
        Move(MousePointerId, PointerDeviceType::Mouse, at, event.buttons().testFlag(Qt::LeftButton));
        break;
    // Only a release reaches this branch, since the filter passes just the three mouse types.
    default:
        if (event.button() == Qt::LeftButton)
            Up(MousePointerId, PointerDeviceType::Mouse, at);
        break;
    }
}

void PointerRouter::OnTouch(const QTouchEvent& event)
{
    if (event.type() == QEvent::TouchCancel) {
        // A cancelled touch sequence ends every touch press as Canceled rather than Released.
        EndAll(PointerDeviceType::Touch, Kind::Canceled);
        return;
    }
    Watch(event.pointingDevice());
    for (const auto& point : event.points()) {
        const auto id = static_cast<std::uint32_t>(point.id());
        switch (point.state()) {
        case QEventPoint::Pressed:
            Down(id, PointerDeviceType::Touch, point.scenePosition());
            break;
        case QEventPoint::Updated:
            Move(id, PointerDeviceType::Touch, point.scenePosition(), true);
            break;
        case QEventPoint::Released:
            Up(id, PointerDeviceType::Touch, point.scenePosition());
            break;
        // Stationary points raise nothing.
        default:
            break;
        }
    }
}

void PointerRouter::Watch(const QPointingDevice* device)
{
    // insert reports false for a device already known, so its grab signal is connected only once.
    if (!device || !m_watched.insert(device).second)
        return;
    connect(device, &QPointingDevice::grabChanged, this,
            [this, device](QObject* grabber, QPointingDevice::GrabTransition transition, const QPointerEvent*,
                           const QEventPoint& point) {
                InvokeReportingFailure([&] { GrabChanged(*device, grabber, transition, point); });
            });
    // Forgetting a destroyed device lets a new one at the same address be connected again.
    connect(device, &QObject::destroyed, this, [this, device] { m_watched.erase(device); });
}

// A Qt item took the pointer over after its press: the press is captured away.
void PointerRouter::GrabChanged(const QPointingDevice& device, QObject* grabber, int transition,
                                const QEventPoint& point)
{
    // Only exclusive grabs take a pointer away; passive grabs leave the press running.
    if (transition != QPointingDevice::GrabExclusive)
        return;
    // A grab taken while the press itself is delivered is part of that press and does not end it.
    if (!grabber || point.state() == QEventPoint::Pressed)
        return;
    const bool mouse = device.type() == QInputDevice::DeviceType::Mouse;
    const Key key = mouse ? Key{PointerDeviceType::Mouse, MousePointerId}
                          : Key{PointerDeviceType::Touch, static_cast<std::uint32_t>(point.id())};
    const auto it = m_pressed.find(key);
    // A press that already ended is not ended twice.
    if (it == m_pressed.end() || it->second.ended)
        return;
    // The entry stays in m_pressed marked ended, so the later Up routes neither Released nor
    // Tapped.
    End(key, mouse ? Kind::CaptureLost : Kind::Canceled, point.scenePosition());
}

QQuickItem* PointerRouter::ElementAt(QPointF scenePos) const
{
    return HitTest::ElementAt(m_window.contentItem(), scenePos);
}

void PointerRouter::Down(std::uint32_t id, PointerDeviceType device, QPointF scenePos)
{
    QQuickItem* source = ElementAt(scenePos);
    // The chain is refreshed first, so elements the pointer left get Exited before Pressed is
    // raised.
    UpdateOver(id, device, scenePos, source);
    const Key key{device, id};
    if (!source) {
        // A press on nothing drops any earlier entry for the same pointer.
        m_pressed.erase(key);
        return;
    }
    Press& press = m_pressed[key] = Press{device, source, ManipulatedBy(source), scenePos, scenePos};
    // The QPointer is read after the handlers run and goes null if one of them destroys the
    // control.
    QPointer<Control> manipulated = press.manipulated;
    PointerRoutedEventArgs args(id, device, true, scenePos, source);
    Route(Kind::Pressed, args);
    if (manipulated)
        manipulated->ManipulationPress(id, scenePos);
}

void PointerRouter::Move(std::uint32_t id, PointerDeviceType device, QPointF scenePos, bool inContact)
{
    QQuickItem* source = ElementAt(scenePos);
    UpdateOver(id, device, scenePos, source);
    // Moved is routed whether or not the pointer is pressed, so hovering raises it too.
    if (source) {
        PointerRoutedEventArgs args(id, device, inContact, scenePos, source);
        Route(Kind::Moved, args);
    }
    const auto it = m_pressed.find({device, id});
    if (it == m_pressed.end() || it->second.ended)
        return;
    Press& press = it->second;
    press.lastScene = scenePos;
    const QPointF travel = scenePos - press.startScene;
    // Once set, moved stays set: with a threshold of 10, a drag from (0,0) to (12,0) and back to
    // (1,0) is still no tap.
    press.moved = press.moved || std::hypot(travel.x(), travel.y()) >= DragDistance();
    if (QPointer<Control> manipulated = press.manipulated)
        manipulated->ManipulationMove(id, scenePos);
}

void PointerRouter::Up(std::uint32_t id, PointerDeviceType device, QPointF scenePos)
{
    const Key key{device, id};
    QQuickItem* source = ElementAt(scenePos);
    UpdateOver(id, device, scenePos, source);
    std::optional<Press> press;
    if (const auto it = m_pressed.find(key); it != m_pressed.end()) {
        press = it->second;
        // The press is copied out and erased before any handler runs, so the key is free during
        // Released and Tapped.
        m_pressed.erase(it);
    }
    if (device == PointerDeviceType::Touch)
        m_over.erase(key);   // a lifted finger is over nothing
    // An ended press already raised CaptureLost or Canceled in place of Released and Tapped.
    if (press && press->ended)
        return;
    if (source) {
        PointerRoutedEventArgs args(id, device, false, scenePos, source);
        Route(Kind::Released, args);
    }
    // A release with no press, such as one whose press hit nothing, still routes Released but
    // never taps.
    if (!press)
        return;
    const QPointF travel = scenePos - press->startScene;
    const bool moved = press->moved || std::hypot(travel.x(), travel.y()) >= DragDistance();
    bool over = false;
    // A tap needs the release over the pressed source or one of its descendants.
    for (auto* item = source; item && !over; item = item->parentItem())
        over = item == press->source;
    if (!moved && over) {
        // The tap bubbles from the pressed element, not from what the release hit.
        TappedRoutedEventArgs args(scenePos, press->source);
        RouteTapped(args);
    }
    if (QPointer<Control> manipulated = press->manipulated)
        manipulated->ManipulationEnd(id, scenePos);
}

void PointerRouter::End(Key key, Kind kind, QPointF scenePos)
{
    Press& press = m_pressed.at(key);
    // Marked ended before the handlers run, so a grab or Up arriving meanwhile does nothing more
    // for this press.
    press.ended = true;
    const QPointer<Control> manipulated = press.manipulated;
    if (press.source) {
        // The key's second part is the id and its first the device type.
        PointerRoutedEventArgs args(key.second, key.first, false, scenePos, press.source);
        Route(kind, args);
    }
    if (manipulated)
        manipulated->ManipulationEnd(key.second, scenePos);
}

void PointerRouter::EndAll(PointerDeviceType device, Kind kind)
{
    // Keys are gathered first and looked up again before each End, because End's handlers run
    // arbitrary code.
    std::vector<Key> keys;
    for (const auto& [key, press] : m_pressed) {
        if (key.first == device && !press.ended)
            keys.push_back(key);
    }
    for (const auto& key : keys) {
        const auto it = m_pressed.find(key);
        if (it == m_pressed.end())
            continue;
        End(key, kind, it->second.lastScene);
        m_pressed.erase(key);
    }
    if (device == PointerDeviceType::Touch)
        std::erase_if(m_over, [](const auto& entry) { return entry.first.first == PointerDeviceType::Touch; });
}

void PointerRouter::UpdateOver(std::uint32_t id, PointerDeviceType device, QPointF scenePos, QQuickItem* now)
{
    std::vector<QPointer<QQuickItem>> chain;
    for (auto* item = now; item; item = item->parentItem())
        chain.emplace_back(item);
    auto& over = m_over[{device, id}];
    // The new chain is stored before any Exited runs, so a handler that moves the pointer again
    // compares against it.
    const auto left = std::exchange(over, chain);
    // Exited reports contact when the pointer still has a press entry.
    const bool inContact = m_pressed.count({device, id}) > 0;
    for (const auto& item : left) {
        // Exited is raised on each element of the old chain missing from the new one, directly
        // rather than bubbled: moving from a button in panel A to panel B exits the button and A,
        // not their common ancestors.
        if (!item || Contains(chain, item))
            continue;
        PointerRoutedEventArgs args(id, device, inContact, scenePos, item);
        const auto [controlEvent, elementEvent] = EventsOf(Kind::Exited);
        InvokeReportingFailure([&] { RaiseOn(item.data(), controlEvent, elementEvent, args); });
    }
}

void PointerRouter::Route(Kind kind, PointerRoutedEventArgs& args)
{
    const auto [controlEvent, elementEvent] = EventsOf(kind);
    InvokeReportingFailure([&] { Bubble(controlEvent, elementEvent, args); });
}

void PointerRouter::RouteTapped(TappedRoutedEventArgs& args)
{
    InvokeReportingFailure([&] { Bubble(&Control::Tapped, &ElementEvents::Tapped, args); });
}

} // namespace Runtime::Xaml
