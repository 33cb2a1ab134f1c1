/*
 * Detects slides of a touch from its reference point and reports their direction to per-axis
 * listeners, optionally through a delayed queue that spots tickles. ProcessEvent measures each
 * move, and Emit records the direction via AddEvent and cancels the zone's chain. The base keeps
 * the per-slot reference point and count. AddEvent either calls ExecuteEvent at once, or queues
 * the event and schedules ProcessQueueAfterTimeout, which later hands aged entries to
 * ExecuteEvent. Leaving the zone resets the direction state and reports None.
 */
#include "engine/TouchZones/SlideGesture.h"

#include "engine/Utils/TimeUtils.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/TaskPolicies.h"

#include <cstdlib>
#include <optional>

namespace Veltrix::Core::TouchZones {

using Utils::TimeUtils;
using WinUtils::Log::FailureLog;
using WinUtils::Log::Logger;

namespace {

constexpr std::string_view SlideGestureTag = "TouchZones";

bool Opposite(SlideDirection a, SlideDirection b)
{
    using D = SlideDirection;
    // None is opposite nothing, so the end of a slide never forms a tickle.
    return (a == D::Left && b == D::Right) || (a == D::Right && b == D::Left) || (a == D::Up && b == D::Down) ||
           (a == D::Down && b == D::Up);
}

// The direction of a move along its dominant axis, when it goes past the threshold.
std::optional<SlideDirection> DirectionOf(int64_t dx, int64_t dy)
{
    // A tie between the axes goes to the vertical one. Example: dx 25, dy 10 gives Right; dx -15
    // gives nothing, being within 20; dx 21, dy 21 gives Up. The differences are 64-bit, so
    // subtracting two int32 coordinates cannot overflow.
    if (std::llabs(dx) > std::llabs(dy)) {
        if (dx > SlideGesture::XSLIDE)
            return SlideDirection::Right;
        if (dx < -SlideGesture::XSLIDE)
            return SlideDirection::Left;
        return std::nullopt;
    }
    if (dy > SlideGesture::YSLIDE)
        return SlideDirection::Up;
    if (dy < -SlideGesture::YSLIDE)
        return SlideDirection::Down;
    return std::nullopt;
}

} // namespace

void SlideGesture::ProcessEvent(int32_t id, TouchAction action, int32_t x, int32_t y)
{
    if (!IsSlot(id))
        return;
    // A count of zero means the touch just started or was cancelled, so this point becomes the
    // reference.
    if (nEvents[id] == 0) {
        sx[id] = x;
        sy[id] = y;
    }
    if (action == TouchAction::Up) {
        currentDirection = SlideDirection::None;
        AddEvent({SlideDirection::None, TimeUtils::CurrentTimeMillis()});
    } else {
        const auto direction = DirectionOf(int64_t{x} - sx[id], int64_t{y} - sy[id]);
        if (direction) {
            currentDirection = *direction;
            // With the flag set, a second Right after a Right is dropped, and the reference point
            // does not move, so the touch is still measured from where the last reported slide
            // ended.
            if (!(onlyTriggerOnDirectionChange && currentDirection == previousDirection))
                Emit(id, currentDirection, x, y);
        }
    }
    // Emit's CancelChain has zeroed this slot's count, and the base raises it to 1 here. The
    // reference point Emit just set is therefore not overwritten by the next move.
    Gesture::ProcessEvent(id, action, x, y);
    // This is updated on every event. A move below the threshold leaves currentDirection, and so
    // previousDirection, unchanged.
    previousDirection = currentDirection;
}

void SlideGesture::Emit(int32_t id, SlideDirection direction, int32_t x, int32_t y)
{
    // The direction is reported before the chain is cancelled. The reference then moves to the
    // current point, so the next slide needs another 20 pixels from here.
    AddEvent({direction, TimeUtils::CurrentTimeMillis()});
    CancelChain(id);
    sx[id] = x;
    sy[id] = y;
}

void SlideGesture::CancelEvent(int32_t id, TouchAction action, int32_t x, int32_t y)
{
    if (!IsSlot(id))
        return;
    // Followers are cancelled first. The None notifications and the reset to None follow, so after
    // leaving, any first slide counts as a change of direction.
    Gesture::CancelEvent(id, action, x, y);
    NotifyNone();
    ResetState();
}

void SlideGesture::ResetState()
{
    NotifyNone();
    currentDirection = SlideDirection::None;
    previousDirection = SlideDirection::None;
}

void SlideGesture::NotifyNone() const
{
    const auto x = listenerX;
    const auto y = listenerY;
    // Local copies keep each delegate alive while it runs, even if it replaces the listener.
    if (x && *x)
        (*x)(SlideDirection::None);
    if (y && *y && y != x)
        (*y)(SlideDirection::None);
}

// Without a tickle listener each direction is reported at once. With one, the directions
// wait in a queue, where two opposite ones within the tickle window are a tickle.
void SlideGesture::AddEvent(SlideGestureEvent e)
{
    if (!tickleListener) {
        ExecuteEvent(e);
        return;
    }
    // Example: a queue whose front was made at 1000 ms is emptied by an event at 1450 ms, which is
    // more than 400 ms later.
    if (!events.empty() && e.Time - events.front().Time > 2 * TICKLE_DELTA_MILLIS)
        events.clear();
    if (!events.empty()) {
        const SlideGestureEvent first = events.front();
        // A None behind a queued None adds nothing and schedules no time-out.
        if (e.Direction == SlideDirection::None && first.Direction == SlideDirection::None)
            return;
        // The opposite front entry is dropped and the tickle time is recorded, which also lets
        // ProcessQueue drop the entries near it. The new event is still queued.
        if (Opposite(first.Direction, e.Direction)) {
            events.pop_front();
            lastTickleMillis = e.Time;
            tickleListener(*this);
        }
    }
    events.push_back(e);
    // Each queued event gets its own time-out.
    EngageTimeout();
}

void SlideGesture::EngageTimeout() { Runtime::Forget(ProcessQueueAfterTimeout(weak_from_this())); }

// This is static and takes a weak pointer, so a gesture destroyed during the delay is not resumed.
// The cast holds because only EngageTimeout calls it, passing a SlideGesture.
QCoro::Task<> SlideGesture::ProcessQueueAfterTimeout(std::weak_ptr<Gesture> gesture)
{
    try {
        co_await Runtime::Delay(std::chrono::milliseconds(TICKLE_DELTA_MILLIS));
        if (const auto self = std::static_pointer_cast<SlideGesture>(gesture.lock()))
            self->ProcessQueue(TimeUtils::CurrentTimeMillis());
    } catch (...) {
        FailureLog::Write(Logger::LogLevel::ERROR, SlideGestureTag, std::current_exception(), "A slide after the queue's time-out failed");
    }
}

// Reports every queued direction that has waited its time, unless a tickle came after it
// within the tickle window.
void SlideGesture::ProcessQueue(int64_t now)
{
    // Example: with lastTickleMillis 5000, an entry made at 5150 is dropped and one made at 5250
    // is reported; entries from before the tickle are dropped too. Entries younger than 200 ms
    // wait for their own time-out.
    while (!events.empty() && now - events.front().Time >= TICKLE_DELTA_MILLIS) {
        const SlideGestureEvent e = events.front();
        events.pop_front();
        if (e.Time > lastTickleMillis + TICKLE_DELTA_MILLIS)
            ExecuteEvent(e);
    }
}

void SlideGesture::ExecuteEvent(const SlideGestureEvent& e) const
{
    const auto x = listenerX;
    const auto y = listenerY;
    // Horizontal directions reach only listenerX, vertical ones only listenerY, and None reaches
    // both.
    switch (e.Direction) {
    case SlideDirection::Left:
    case SlideDirection::Right:
        if (x && *x)
            (*x)(e.Direction);
        break;
    case SlideDirection::Up:
    case SlideDirection::Down:
        if (y && *y)
            (*y)(e.Direction);
        break;
    case SlideDirection::None:
        if (x && *x)
            (*x)(SlideDirection::None);
        if (y && *y)
            (*y)(SlideDirection::None);
        break;
    }
}

} // namespace Veltrix::Core::TouchZones
