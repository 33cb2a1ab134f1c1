/*
 * Builds touch zones and gestures that turn slides and clicks into state manager actions, and owns
 * the listener that feeds them. Zones are kept in touchZones in the order added, which is the
 * order the listener's hit test uses, and gestures are appended to a zone's chain. Button zones
 * bypass the zones and attach straight to an element's pointer events. In development builds,
 * translucent rectangles can show each zone's bounds.
 */
#include "engine/TouchZones/TouchZoneManager.h"

#include "engine/Gamelogic/StateManager.h"
#include "engine/TouchZones/ClickGesture.h"
#include "engine/TouchZones/DefaultTouchZoneListener.h"
#include "engine/TouchZones/SlideGesture.h"
#include "engine/TouchZones/TouchZone.h"
#include "platform/Parlora/ParloraSettings.h"
#include "runtime/xaml/Canvas.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/ElementFactory.h"

#include <QColor>

#include <algorithm>
#include <optional>

namespace Veltrix::Core::TouchZones {

using Gamelogic::StateManager;
using Runtime::Xaml::PointerRoutedEventArgs;

namespace {

// The id for `direction` on one axis: the axis's first and second directions map to
// entries 0 and 1, anything else (the end of a slide) to entry 2 when there is one.
struct AxisActions {
    SlideDirection first;
    SlideDirection second;
    std::vector<int32_t> actions;

    // Example: on the vertical axis with Down, Up and actions {5, 6, 7}, Down fires 5, Up fires 6
    // and None fires 7. With only {5, 6}, None fires nothing. SlideListener ensures at least two
    // entries.
    std::optional<int32_t> For(SlideDirection direction) const
    {
        if (direction == first)
            return actions[0];
        if (direction == second)
            return actions[1];
        return actions.size() == 3 ? std::optional(actions[2]) : std::nullopt;
    }
};

std::shared_ptr<const SlideGestureDelegate> SlideListener(StateManager& stateManager, AxisActions axis)
{
    // An axis with no action or one action gets no delegate, so slides on that axis report
    // nothing.
    if (axis.actions.size() <= 1)
        return nullptr;
    // The delegate keeps a reference to the state manager, which must outlive the gesture.
    return std::make_shared<const SlideGestureDelegate>([&stateManager, axis = std::move(axis)](SlideDirection direction) {
        if (const auto action = axis.For(direction))
            stateManager.FireAction(*action);
    });
}

} // namespace

// The listener is built on the same root element and holds a pointer back to this manager.
TouchZoneManager::TouchZoneManager(StateManager& stateManager, QQuickItem* rootElement)
    : stateManager(stateManager), rootElement(rootElement),
      listener(std::make_shared<DefaultTouchZoneListener>(*this, rootElement))
{
}

// Detaching keeps the listener, which may still be held elsewhere, from reaching this manager
// after it is gone.
TouchZoneManager::~TouchZoneManager() { listener->Detach(); }

void TouchZoneManager::AddTouchZone(const std::shared_ptr<TouchZone>& zone, const PlatformPCL::Display::Rectangle& bounds)
{
    if (!zone)
        return;
    // A zone added twice keeps its first position but takes the new bounds.
    if (std::find(touchZones.begin(), touchZones.end(), zone) == touchZones.end())
        touchZones.push_back(zone);
    zone->SetBounds(bounds);
}

void TouchZoneManager::AddClickZone(const std::shared_ptr<TouchZone>& zone, int32_t clickAction, int32_t releaseAction)
{
    auto gesture = std::make_shared<ClickGesture>();
    gesture->Click.connect([states = &stateManager, clickAction](ClickGesture&) { states->FireAction(clickAction); });
    // NoAction leaves the release unconnected; the click is always connected.
    if (releaseAction != NoAction)
        gesture->Release.connect([states = &stateManager, releaseAction](ClickGesture&) { states->FireAction(releaseAction); });
    zone->AddGesture(std::move(gesture));
}

void TouchZoneManager::AddClickZone(const std::shared_ptr<TouchZone>& zone, std::function<void()> onPress,
                                    std::function<void()> onRelease)
{
    auto gesture = std::make_shared<ClickGesture>();
    // Empty callbacks are not connected.
    if (onPress)
        gesture->Click.connect([onPress = std::move(onPress)](ClickGesture&) { onPress(); });
    if (onRelease)
        gesture->Release.connect([onRelease = std::move(onRelease)](ClickGesture&) { onRelease(); });
    zone->AddGesture(std::move(gesture));
}

void TouchZoneManager::AddHorizontalAndVerticalSlideZone(const std::shared_ptr<TouchZone>& zone,
                                                         std::vector<int32_t> horizontalActions,
                                                         std::vector<int32_t> verticalActions,
                                                         bool onlyTriggerOnDirectionChange)
{
    auto gesture = std::make_shared<SlideGesture>(onlyTriggerOnDirectionChange);
    using D = SlideDirection;
    // Horizontal actions are ordered left, right, and vertical ones down, up, each with an
    // optional third entry for the end of a slide.
    gesture->SetListenerX(SlideListener(stateManager, {D::Left, D::Right, std::move(horizontalActions)}));
    gesture->SetListenerY(SlideListener(stateManager, {D::Down, D::Up, std::move(verticalActions)}));
    zone->AddGesture(std::move(gesture));
}

void TouchZoneManager::AddHorizontalAndVerticalSlideZone(const std::shared_ptr<TouchZone>& zone, int32_t action)
{
    // Every direction fires the same action with no end action, and only a change of direction
    // triggers.
    AddHorizontalAndVerticalSlideZone(zone, {action, action}, {action, action}, true);
}

void TouchZoneManager::AddHorizontalOnlySlideZone(const std::shared_ptr<TouchZone>& zone, int32_t left, int32_t right,
                                                  bool onlyTriggerOnDirectionChange)
{
    // The empty vertical list leaves listenerY null.
    AddHorizontalAndVerticalSlideZone(zone, {left, right}, {}, onlyTriggerOnDirectionChange);
}

void TouchZoneManager::AddVerticalOnlySlideZone(const std::shared_ptr<TouchZone>& zone, int32_t down, int32_t up,
                                                bool onlyTriggerOnDirectionChange)
{
    AddHorizontalAndVerticalSlideZone(zone, {}, {down, up}, onlyTriggerOnDirectionChange);
}

void TouchZoneManager::AddButtonZone(QQuickItem* element, int32_t pressedAction, int32_t releasedAction,
                                     int32_t canceledAction, bool markAsHandled)
{
    auto& events = Runtime::Xaml::Element::Events(element);
    const auto fire = [markAsHandled](int32_t action) {
        return [action, markAsHandled](QQuickItem*, PointerRoutedEventArgs& e) {
            // HandleEventOnly fires nothing and always marks the event handled, whatever
            // markAsHandled says.
            if (action == HandleEventOnly) {
                e.SetHandled(true);
                return;
            }
            // markAsHandled decides whether the event is marked handled before the action runs.
            e.SetHandled(markAsHandled);
            StateManager::Instance().FireAction(action);
        };
    };
    if (pressedAction != NoAction)
        events.PointerPressed.connect(fire(pressedAction));
    if (releasedAction != NoAction)
        events.PointerReleased.connect(fire(releasedAction));
    if (canceledAction != NoAction) {
        // Leaving the element counts as the cancel.
        events.PointerExited.connect([canceledAction, markAsHandled](QQuickItem*, PointerRoutedEventArgs& e) {
            e.SetHandled(markAsHandled);
            StateManager::Instance().FireAction(canceledAction);
        });
    }
}

void TouchZoneManager::AddButtonZone(QQuickItem* element, std::function<void()> pressed, std::function<void()> released,
                                     std::function<void()> canceled, bool markAsHandled)
{
    auto& events = Runtime::Xaml::Element::Events(element);
    const auto call = [markAsHandled](std::function<void()> callback) {
        return [callback = std::move(callback), markAsHandled](QQuickItem*, PointerRoutedEventArgs& e) {
            e.SetHandled(markAsHandled);
            callback();
        };
    };
    if (pressed)
        events.PointerPressed.connect(call(std::move(pressed)));
    if (released)
        events.PointerReleased.connect(call(std::move(released)));
    if (canceled)
        events.PointerExited.connect(call(std::move(canceled)));
}

void TouchZoneManager::SetDebugBackgroundToAllTouchZones(QQuickItem* panel, bool show)
{
    // This runs only in development builds, and only with a panel.
    if (!Parlora::ParloraSettings::IsDevel() || !panel)
        return;
    for (const auto& rectangle : touchZonesDebugRectangles) {
        // Only rectangles whose parent is this panel are removed from the scene, and the list is
        // then cleared in full.
        if (rectangle->parentItem() == panel)
            Runtime::Xaml::Element::RemoveFromParent(rectangle.get());
    }
    touchZonesDebugRectangles.clear();
    if (!show)
        return;
    // Each zone gets one rectangle, in the order added, whether enabled or not.
    for (const auto& zone : touchZones) {
        auto rectangle = DebugRectangle(*zone);
        Runtime::Xaml::Element::AppendChild(panel, rectangle);
        touchZonesDebugRectangles.push_back(std::move(rectangle));
    }
}

std::shared_ptr<QQuickItem> TouchZoneManager::DebugRectangle(const TouchZone& zone)
{
    const auto& bounds = zone.Bounds();
    auto rectangle = Runtime::Xaml::ElementFactory::Create("Rectangle");
    Runtime::Xaml::Canvas::SetLeft(rectangle.get(), bounds.X);
    Runtime::Xaml::Canvas::SetTop(rectangle.get(), bounds.Y);
    rectangle->setWidth(bounds.Width);
    rectangle->setHeight(bounds.Height);
    // The margin is cleared so that the canvas position alone places the rectangle on the bounds.
    Runtime::Xaml::Element::SetMargin(rectangle.get(), {});
    // It is not hit-test visible, so it takes no pointer events from the elements beneath.
    Runtime::Xaml::Element::SetHitTestVisible(rectangle.get(), false);
    // Enabled zones get one translucent fill, and disabled zones another, fainter one.
    const QColor fill = zone.Enabled() ? QColor(255, 255, 0, 48) : QColor(255, 0, 0, 21);
    rectangle->setProperty("color", fill);
    return rectangle;
}

} // namespace Veltrix::Core::TouchZones
