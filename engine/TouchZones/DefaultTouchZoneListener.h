#pragma once

#include "engine/TouchZones/TouchPoint.h"

#include <QPointer>
#include <QQuickItem>
#include <boost/signals2/connection.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Runtime::Xaml {
class PointerRoutedEventArgs;
}

namespace Veltrix::Core::TouchZones {

class TouchZone;
class TouchZoneManager;

// Turns the pointer events of one element into touches of the manager's zones. Each
// pointer in contact holds one of ten touch slots from its press (or its first move in
// contact) to its end; release, leaving the element, a cancel and a lost capture all end
// it. Positions are the element's own coordinates (the scene's, however the element is
// scaled), truncated to whole pixels. The mouse is pointer 1.
//
// A touch feeds the chain of the zone under it; moving into another zone cancels it in
// the old one and starts it in the new one, moving off every zone cancels it. UI thread
// only, apart from Start/StopDispatchingTouches.
class DefaultTouchZoneListener : public std::enable_shared_from_this<DefaultTouchZoneListener> {
public:
    static constexpr int MaxTouches = 10;

    DefaultTouchZoneListener(TouchZoneManager& touchZoneManager, QQuickItem* element);
    ~DefaultTouchZoneListener();
    DefaultTouchZoneListener(const DefaultTouchZoneListener&) = delete;
    DefaultTouchZoneListener& operator=(const DefaultTouchZoneListener&) = delete;

    // Frees every slot (pointers keep the slot they were mapped to) and (re)subscribes to
    // the element's pointer events, on the UI thread. Any thread; calls from several
    // threads take effect in the order they were made.
    void StartDispatchingTouches();
    // Unsubscribes from the element's pointer events and ends the touches in progress
    // (their zones' chains are cancelled without a release), on the UI thread. Any thread.
    void StopDispatchingTouches();

    // The touch of one pointer event: Down and Move give a pointer without a slot the
    // lowest free one; Up frees the pointer's slot. A pointer that finds no free slot
    // keeps its own id.
    TouchPoint BuildTouchPoint(int32_t pointerId, TouchAction action, PlatformPCL::Display::Point position);
    // Feeds each touch, in order, to the zones. Touches whose id is no slot are ignored.
    void ProcessTouches(const std::vector<TouchPoint>& points);

    QQuickItem* Element() const { return element; }

private:
    friend class TouchZoneManager;

    void Detach();   // the manager is going
    void Connect();
    void Disconnect();
    void EndTouches();
    void OnPointer(const Runtime::Xaml::PointerRoutedEventArgs& e, TouchAction action);
    void ProcessTouch(const TouchPoint& point);
    void EnterOrMove(int32_t id, TouchAction action, int32_t x, int32_t y, const std::shared_ptr<TouchZone>& zone);
    void Leave(int32_t id, TouchAction action, int32_t x, int32_t y);
    std::shared_ptr<TouchZone> ZoneAt(int32_t x, int32_t y) const;

    TouchZoneManager* touchZoneManager;
    QPointer<QQuickItem> element;
    std::array<std::shared_ptr<TouchZone>, MaxTouches> currentTouchZones;
    // The pointer id holding each slot, -1 = free ("slots" is a Qt keyword); and each
    // pointer's slot.
    std::array<int32_t, MaxTouches> slotPointers;
    std::map<int32_t, int32_t> idMapping;
    std::vector<boost::signals2::scoped_connection> connections;
};

} // namespace Veltrix::Core::TouchZones
