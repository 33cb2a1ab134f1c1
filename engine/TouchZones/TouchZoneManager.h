#pragma once

#include "engine/Gamelogic/Actions.h"
#include "platform/PCL/Display/Rectangle.h"

#include <QPointer>
#include <QQuickItem>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Veltrix::Core::Gamelogic {
class StateManager;
}

namespace Veltrix::Core::TouchZones {

class DefaultTouchZoneListener;
class TouchZone;

// The touch zones of one element (the scene that shows the character) and the listener
// that feeds them its pointer events. The zone-adding methods install gestures whose
// recognised patterns fire actions of the state manager, which must outlive the zones.
//
// Zones are added before touch dispatch starts or on the UI thread; everything else runs
// on the UI thread.
class TouchZoneManager {
public:
    static constexpr int32_t NoAction = Gamelogic::Actions::NONE;
    static constexpr int32_t HandleEventOnly = Gamelogic::Actions::HANDLE_EVENT;

    TouchZoneManager(Gamelogic::StateManager& stateManager, QQuickItem* rootElement);
    ~TouchZoneManager();
    TouchZoneManager(const TouchZoneManager&) = delete;
    TouchZoneManager& operator=(const TouchZoneManager&) = delete;

    std::shared_ptr<DefaultTouchZoneListener> Listener() const { return listener; }
    // Hit-test order: the order the zones were added in.
    const std::vector<std::shared_ptr<TouchZone>>& TouchZoneCollection() const { return touchZones; }
    // A zone that, when set, receives every touch.
    std::shared_ptr<TouchZone> FocusedZone() const { return focusedZone; }
    void SetFocusedZone(std::shared_ptr<TouchZone> zone) { focusedZone = std::move(zone); }

    // Adds the zone unless it is there already, then gives it `bounds`.
    void AddTouchZone(const std::shared_ptr<TouchZone>& zone, const PlatformPCL::Display::Rectangle& bounds);

    // A click on the zone fires `clickAction`; its release fires `releaseAction` unless
    // that is NoAction.
    void AddClickZone(const std::shared_ptr<TouchZone>& zone, int32_t clickAction, int32_t releaseAction = NoAction);
    // A click calls `onPress`, a release `onRelease` (either may be empty).
    void AddClickZone(const std::shared_ptr<TouchZone>& zone, std::function<void()> onPress,
                      std::function<void()> onRelease);

    // Slides fire horizontal[0] for Left, [1] for Right and, with three entries, [2] for
    // the end of a slide; vertical[0] for Down, [1] for Up, [2] likewise. An axis with
    // fewer than two entries fires nothing.
    void AddHorizontalAndVerticalSlideZone(const std::shared_ptr<TouchZone>& zone, std::vector<int32_t> horizontalActions,
                                           std::vector<int32_t> verticalActions,
                                           bool onlyTriggerOnDirectionChange = true);
    // Every direction on both axes fires `action`.
    void AddHorizontalAndVerticalSlideZone(const std::shared_ptr<TouchZone>& zone, int32_t action);
    void AddHorizontalOnlySlideZone(const std::shared_ptr<TouchZone>& zone, int32_t left, int32_t right,
                                    bool onlyTriggerOnDirectionChange = true);
    void AddVerticalOnlySlideZone(const std::shared_ptr<TouchZone>& zone, int32_t down, int32_t up,
                                  bool onlyTriggerOnDirectionChange = true);

    // Fires actions of the state manager straight from an element's pressed, released and
    // exited events, each only when its id is not NoAction. HandleEventOnly as the pressed
    // or released id only marks the event handled; otherwise the event is marked handled
    // when `markAsHandled`. UI thread.
    void AddButtonZone(QQuickItem* element, int32_t pressedAction, int32_t releasedAction, int32_t canceledAction,
                       bool markAsHandled);
    // The same with callbacks; an empty callback subscribes nothing.
    void AddButtonZone(QQuickItem* element, std::function<void()> pressed, std::function<void()> released,
                       std::function<void()> canceled, bool markAsHandled);

    // In a development build: replaces the rectangles that show the zones on `panel`
    // (a canvas in the listener's coordinates), enabled zones yellow and disabled ones
    // red, or only removes them when not `show`. Nothing in other builds. UI thread.
    void SetDebugBackgroundToAllTouchZones(QQuickItem* panel, bool show);

private:
    static std::shared_ptr<QQuickItem> DebugRectangle(const TouchZone& zone);

    Gamelogic::StateManager& stateManager;
    QPointer<QQuickItem> rootElement;
    std::vector<std::shared_ptr<TouchZone>> touchZones;
    std::shared_ptr<TouchZone> focusedZone;
    std::shared_ptr<DefaultTouchZoneListener> listener;
    std::vector<std::shared_ptr<QQuickItem>> touchZonesDebugRectangles;
};

} // namespace Veltrix::Core::TouchZones
