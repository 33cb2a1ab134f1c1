#pragma once

#include "engine/TouchZones/Gesture.h"
#include "engine/TouchZones/SlideDirection.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace Veltrix::Core::TouchZones {

using SlideGestureDelegate = std::function<void(SlideDirection direction)>;

struct SlideGestureEvent {
    SlideDirection Direction = SlideDirection::None;
    int64_t Time = 0;   // milliseconds since the Unix epoch, when the event was made
};

// A slide: a touch that moves more than 20 pixels from its reference point along the
// dominant axis reports a direction (Left/Right to listenerX, Up/Down to listenerY) and
// cancels the zone's chain for that touch, so a pending click of the same zone is
// dropped; the next slide is measured from there. With OnlyTriggerOnDirectionChange a
// direction is reported only when it differs from the previous one. Lifting the touch
// reports None to both listeners.
//
// With a tickle listener, directions wait 200 ms in a queue: two opposite directions
// within 400 ms are a tickle, which raises the tickle listener and swallows the
// directions around it. UI thread only (the queue's time-out resumes there).
class SlideGesture : public Gesture {
public:
    static constexpr int XSLIDE = 20;
    static constexpr int YSLIDE = 20;
    static constexpr int64_t TICKLE_DELTA_MILLIS = 200;

    explicit SlideGesture(bool onlyTriggerOnDirectionChange = true)
        : onlyTriggerOnDirectionChange(onlyTriggerOnDirectionChange) {}

    void ProcessEvent(int32_t id, TouchAction action, int32_t x, int32_t y) override;
    using Gesture::CancelEvent;
    void CancelEvent(int32_t id, TouchAction action, int32_t x, int32_t y) override;

    // Listeners are compared by identity: one delegate set for both axes hears a
    // cancellation once.
    void SetListenerX(std::shared_ptr<const SlideGestureDelegate> listener) { listenerX = std::move(listener); }
    void SetListenerY(std::shared_ptr<const SlideGestureDelegate> listener) { listenerY = std::move(listener); }
    void SetTickleListener(std::function<void(SlideGesture& sender)> listener) { tickleListener = std::move(listener); }

    bool OnlyTriggerOnDirectionChange() const { return onlyTriggerOnDirectionChange; }
    void SetOnlyTriggerOnDirectionChange(bool value) { onlyTriggerOnDirectionChange = value; }
    SlideDirection CurrentDirection() const { return currentDirection; }
    SlideDirection PreviousDirection() const { return previousDirection; }

private:
    void Emit(int32_t id, SlideDirection direction, int32_t x, int32_t y);
    void AddEvent(SlideGestureEvent e);
    void EngageTimeout();
    static QCoro::Task<> ProcessQueueAfterTimeout(std::weak_ptr<Gesture> gesture);
    void ProcessQueue(int64_t now);
    void ExecuteEvent(const SlideGestureEvent& e) const;
    void NotifyNone() const;
    void ResetState();

    std::shared_ptr<const SlideGestureDelegate> listenerX;
    std::shared_ptr<const SlideGestureDelegate> listenerY;
    std::function<void(SlideGesture& sender)> tickleListener;
    std::deque<SlideGestureEvent> events;
    int64_t lastTickleMillis = 0;
    bool onlyTriggerOnDirectionChange = true;
    // A new gesture starts at Left (the enumeration's zero), so its first slide to the
    // left is no change of direction.
    SlideDirection currentDirection = SlideDirection::Left;
    SlideDirection previousDirection = SlideDirection::Left;
};

} // namespace Veltrix::Core::TouchZones
