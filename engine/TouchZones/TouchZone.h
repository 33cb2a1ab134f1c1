#pragma once

#include "engine/TouchZones/TouchPoint.h"
#include "platform/PCL/Display/Rectangle.h"

#include <cstdint>
#include <memory>

namespace Veltrix::Core::TouchZones {

class Gesture;

// A rectangle of the listener's element with a chain of gestures that the touches inside
// it feed. The zone owns its chain; each gesture knows its zone. A disabled zone is
// skipped by the hit test. Set up before touch dispatch starts or on the UI thread; the
// events run on the UI thread.
class TouchZone {
public:
    static constexpr int MaxTouches = 10;
    static constexpr int DefaultTriggerMiliseconds = 200;

    TouchZone() = default;
    explicit TouchZone(std::shared_ptr<Gesture> gesture, int triggerMiliseconds = DefaultTriggerMiliseconds);
    ~TouchZone();
    TouchZone(const TouchZone&) = delete;
    TouchZone& operator=(const TouchZone&) = delete;

    // Appends `g` (and whatever follows it) at the end of the chain.
    void AddGesture(std::shared_ptr<Gesture> g);
    // The head of the chain; null until the first gesture.
    std::shared_ptr<Gesture> Head() const { return gesture; }

    void StartEvent(int32_t id, TouchAction action, int32_t x, int32_t y);
    void ProcessEvent(int32_t id, TouchAction action, int32_t x, int32_t y);
    void CancelEvent(int32_t id);
    void CancelEvent(int32_t id, TouchAction action, int32_t x, int32_t y);

    // The click window of a ClickGesture is this plus 100 ms.
    int TriggerClickMiliseconds() const { return triggerClickMiliseconds; }
    void SetTriggerClickMiliseconds(int value) { triggerClickMiliseconds = value; }
    const PlatformPCL::Display::Rectangle& Bounds() const { return bounds; }
    void SetBounds(const PlatformPCL::Display::Rectangle& value) { bounds = value; }
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }

private:
    void Adopt(const std::shared_ptr<Gesture>& first);

    std::shared_ptr<Gesture> gesture;
    int triggerClickMiliseconds = DefaultTriggerMiliseconds;
    PlatformPCL::Display::Rectangle bounds;
    bool enabled = true;
};

} // namespace Veltrix::Core::TouchZones
