/*
 * Maps an element's pointer events onto touch slots and feeds each slot's touch to the zone under
 * it. Connect subscribes handlers that call OnPointer, which turns the position into clamped whole
 * pixels. BuildTouchPoint then assigns or frees a slot through slotPointers and idMapping, and
 * ProcessTouch picks the focused or hit-tested zone and runs EnterOrMove or Leave.
 * currentTouchZones remembers, per slot, which zone is receiving the touch, so a change of zone
 * can start one chain and cancel the other. Start and stop hop to the UI thread through a weak
 * pointer, and the rest runs there.
 */
#include "engine/TouchZones/DefaultTouchZoneListener.h"

#include "engine/TouchZones/TouchZone.h"
#include "engine/TouchZones/TouchZoneManager.h"
#include "platform/Utils/CommonUtils.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"

#include <algorithm>
#include <cmath>

namespace Veltrix::Core::TouchZones {

using PlatformPCL::Display::Point;
using Runtime::Xaml::PointerRoutedEventArgs;

namespace {

// Only ids 0..9 index the per-slot arrays, so a raw pointer id that found no slot is dropped here
// when it lies outside that range.
bool IsSlot(int32_t id) { return id >= 0 && id < DefaultTouchZoneListener::MaxTouches; }

// Truncated toward zero; far-off positions are held where zone arithmetic cannot overflow.
int32_t Pixel(double coordinate)
{
    constexpr double Limit = 1 << 30;
    // NaN maps to 0. Otherwise 12.7 becomes 12, -3.9 becomes -3, and 1e12 is held at 1073741824.
    if (std::isnan(coordinate))
        return 0;
    return static_cast<int32_t>(std::clamp(coordinate, -Limit, Limit));
}

} // namespace

DefaultTouchZoneListener::DefaultTouchZoneListener(TouchZoneManager& touchZoneManager, QQuickItem* element)
    : touchZoneManager(&touchZoneManager), element(element)
{
    // Every slot starts free, marked by -1, which is the value BuildTouchPoint searches for.
    slotPointers.fill(-1);
}

DefaultTouchZoneListener::~DefaultTouchZoneListener() = default;

void DefaultTouchZoneListener::Detach()
{
    Runtime::AssertUiThread();
    // Clearing the manager first makes ProcessTouches and a queued StartDispatchingTouches do
    // nothing, even for a pointer event already on its way; disconnecting then stops new events.
    touchZoneManager = nullptr;
    Disconnect();
}

void DefaultTouchZoneListener::StartDispatchingTouches()
{
    ::Veltrix::Utils::CommonUtils::RunOnMainThreadAsync([weak = weak_from_this()] {
        // The weak pointer lets a listener destroyed before the posted task runs be skipped rather
        // than used.
        const auto self = weak.lock();
        if (!self || !self->touchZoneManager)
            return;
        // Slots are freed but idMapping is kept, so an already mapped pointer keeps its old slot
        // number. Disconnecting before connecting keeps a second start from subscribing every
        // handler twice.
        self->slotPointers.fill(-1);
        self->Disconnect();
        self->Connect();
    });
}

void DefaultTouchZoneListener::StopDispatchingTouches()
{
    ::Veltrix::Utils::CommonUtils::RunOnMainThreadAsync([weak = weak_from_this()] {
        // Unlike start, this runs even after Detach, so touches still in progress are ended on
        // their zones.
        if (const auto self = weak.lock()) {
            self->Disconnect();
            self->EndTouches();
        }
    });
}

// The touches still down never report their end once the events are off: they end here,
// without a release, so a pending click does not fire while touch is off and a pointer's
// next press starts afresh in its zone.
void DefaultTouchZoneListener::EndTouches()
{
    idMapping.clear();
    slotPointers.fill(-1);
    for (int32_t id = 0; id < MaxTouches; ++id) {
        // Each slot is emptied before its zone is told, and the coordinate-free cancel is the one
        // the chain treats as an end without a release.
        if (const auto zone = std::exchange(currentTouchZones[id], nullptr))
            zone->CancelEvent(id);
    }
}

void DefaultTouchZoneListener::Connect()
{
    // element is a QPointer, so it is null once the item is destroyed, and then nothing is
    // subscribed.
    if (!element)
        return;
    auto& events = Runtime::Xaml::Element::Events(element);
    // Press and move count only while the pointer is in contact, so a hovering mouse never takes a
    // slot.
    const auto contact = [this](TouchAction action) {
        return [this, action](QQuickItem*, PointerRoutedEventArgs& e) {
            if (e.IsInContact())
                OnPointer(e, action);
        };
    };
    // Every way a pointer can stop touching the element ends its touch with Up, whether or not it
    // was in contact.
    const auto end = [this](QQuickItem*, PointerRoutedEventArgs& e) { OnPointer(e, TouchAction::Up); };
    // The scoped connections disconnect themselves when Disconnect clears the vector.
    connections.emplace_back(events.PointerPressed.connect(contact(TouchAction::Down)));
    connections.emplace_back(events.PointerExited.connect(end));
    connections.emplace_back(events.PointerReleased.connect(end));
    connections.emplace_back(events.PointerCaptureLost.connect(end));
    connections.emplace_back(events.PointerCanceled.connect(end));
    connections.emplace_back(events.PointerMoved.connect(contact(TouchAction::Move)));
}

void DefaultTouchZoneListener::Disconnect() { connections.clear(); }

void DefaultTouchZoneListener::OnPointer(const PointerRoutedEventArgs& e, TouchAction action)
{
    // The point is taken relative to the element, so zone bounds are in the element's coordinates.
    const QPointF at = e.GetCurrentPoint(element);
    const Point position(Pixel(at.x()), Pixel(at.y()));
    const auto pointerId = static_cast<int32_t>(e.PointerId());
    ProcessTouches({BuildTouchPoint(pointerId, action, position)});
}

TouchPoint DefaultTouchZoneListener::BuildTouchPoint(int32_t pointerId, TouchAction action, Point position)
{
    // Example: with all slots free, pointer 42 pressing takes slot 0 and reports Id 0, and pointer
    // 43 moving in contact takes slot 1. When 42 goes up it still reports Id 0, and slot 0 is free
    // for the next new pointer. An Up for an unmapped pointer leaves both maps unchanged.
    if (action != TouchAction::Up && !idMapping.contains(pointerId)) {
        const auto free = std::find(slotPointers.begin(), slotPointers.end(), -1);
        if (free != slotPointers.end()) {
            *free = pointerId;
            idMapping[pointerId] = static_cast<int32_t>(free - slotPointers.begin());
        }
    }
    const auto mapped = idMapping.find(pointerId);
    TouchPoint point{mapped != idMapping.end() ? mapped->second : pointerId, action, position};
    // The slot is read into the point before the entry is erased, since erasing invalidates the
    // iterator.
    if (action == TouchAction::Up && mapped != idMapping.end()) {
        slotPointers[mapped->second] = -1;
        idMapping.erase(mapped);
    }
    return point;
}

void DefaultTouchZoneListener::ProcessTouches(const std::vector<TouchPoint>& points)
{
    Runtime::AssertUiThread();
    // An action may drop the scene, and this listener with it, while its touch is handled.
    const auto keepAlive = weak_from_this().lock();
    for (const auto& point : points) {
        // The manager is checked for each point because an action fired by an earlier point can
        // detach it mid-loop.
        if (IsSlot(point.Id) && touchZoneManager)
            ProcessTouch(point);
    }
}

void DefaultTouchZoneListener::ProcessTouch(const TouchPoint& point)
{
    const int32_t id = point.Id;
    const int32_t x = point.Position.X;
    const int32_t y = point.Position.Y;
    // A focused zone stands in for the hit test, so each touch starts afresh there too.
    if (const auto focused = touchZoneManager->FocusedZone()) {
        EnterOrMove(id, point.Action, x, y, focused);
    } else if (const auto zone = ZoneAt(x, y)) {
        EnterOrMove(id, point.Action, x, y, zone);
    } else {
        Leave(id, point.Action, x, y);
    }
    // Clearing after the Up has been delivered makes the pointer's next press enter its zone
    // afresh, so StartEvent runs again.
    if (point.Action == TouchAction::Up)
        currentTouchZones[id] = nullptr;
}

// The zone's chain sees the touch start before the zone it comes from sees it cancelled.
void DefaultTouchZoneListener::EnterOrMove(int32_t id, TouchAction action, int32_t x, int32_t y,
                                           const std::shared_ptr<TouchZone>& zone)
{
    // Example: a touch moving from zone A into zone B (bounds X 100, Y 50) at 130,70 is started on
    // B with the element coordinates 130,70. A then cancels it with coordinates relative to A, and
    // B processes 30,20.
    if (zone != currentTouchZones[id]) {
        zone->StartEvent(id, action, x, y);
        if (const auto previous = currentTouchZones[id]) {
            const auto& bounds = previous->Bounds();
            previous->CancelEvent(id, action, x - bounds.X, y - bounds.Y);
        }
    }
    // Staying inside the same zone gives only ProcessEvent, so a touch is started once per zone it
    // enters.
    currentTouchZones[id] = zone;
    const auto& bounds = zone->Bounds();
    zone->ProcessEvent(id, action, x - bounds.X, y - bounds.Y);
}

void DefaultTouchZoneListener::Leave(int32_t id, TouchAction action, int32_t x, int32_t y)
{
    // A touch over no zone cancels its previous zone once; later moves find the slot empty and do
    // nothing.
    const auto previous = std::exchange(currentTouchZones[id], nullptr);
    if (!previous)
        return;
    const auto& bounds = previous->Bounds();
    previous->CancelEvent(id, action, x - bounds.X, y - bounds.Y);
}

// The first enabled zone, in the order they were added, that holds the point.
std::shared_ptr<TouchZone> DefaultTouchZoneListener::ZoneAt(int32_t x, int32_t y) const
{
    // Where zones overlap, the one added first takes the touch.
    for (const auto& zone : touchZoneManager->TouchZoneCollection()) {
        if (zone->Enabled() && zone->Bounds().Contains(x, y))
            return zone;
    }
    return nullptr;
}

} // namespace Veltrix::Core::TouchZones
