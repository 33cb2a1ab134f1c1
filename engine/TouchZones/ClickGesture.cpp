/*
 * Decides taps per touch slot from a press time, where 0 means no click pending. ProcessEvent
 * records the press on a slot's first Down event and drops it when the touch moves too far or the
 * click window passes. On Up it fires Click or Release; on other events while pending it schedules
 * a 200 ms check. The check resumes through a weak pointer and clicks only if the same press is
 * still pending. Each handler then hands the event to the base Gesture.
 */
#include "engine/TouchZones/ClickGesture.h"

#include "engine/TouchZones/TouchZone.h"
#include "engine/Utils/TimeUtils.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/TaskPolicies.h"

namespace Veltrix::Core::TouchZones {

using Utils::TimeUtils;
using WinUtils::Log::FailureLog;
using WinUtils::Log::Logger;

namespace {
constexpr std::string_view ClickGestureTag = "TouchZones";
}

void ClickGesture::StartEvent(int32_t id, TouchAction action, int32_t x, int32_t y)
{
    if (IsSlot(id))
        clickTime[id] = 0;
    Gesture::StartEvent(id, action, x, y);
}

void ClickGesture::ProcessEvent(int32_t id, TouchAction action, int32_t x, int32_t y)
{
    if (!IsSlot(id))
        return;
    const int64_t now = TimeUtils::CurrentMiliseconds();
    if (nEvents[id] == 0 && action == TouchAction::Down) {
        clickTime[id] = now;
        sx[id] = x;
        sy[id] = y;
    }
    // Measured from where this slot's press went down. 9 and 12 pixels (81 + 144 = 225) stays a
    // tap; 10 and 12 (244) does not.
    const int64_t dx = int64_t{sx[id]} - x;
    const int64_t dy = int64_t{sy[id]} - y;
    if (dx * dx + dy * dy > ClickRangeSquare)
        clickTime[id] = 0;
    // Once the press time is 0, now - 0 always exceeds the window, so it stays 0. E.g. a trigger
    // of 300 ms gives a 400 ms window.
    if (now - clickTime[id] > ClickWindowMiliseconds())
        clickTime[id] = 0;

    if (action == TouchAction::Up) {
        if (ClickPending(id)) {
            Click(*this);
            CancelChain(id, TouchAction::Up, x, y);
        } else {
            Release(*this);
        }
    } else if (ClickPending(id)) {
        // Each move while held starts another check, capturing the current press time.
        CheckClickAfterTimeout(ClickCheckDelay, id);
    }
    Gesture::ProcessEvent(id, action, x, y);
}

void ClickGesture::CancelEvent(int32_t id)
{
    if (IsSlot(id))
        clickTime[id] = 0;
    Gesture::CancelEvent(id);
}

void ClickGesture::CancelEvent(int32_t id, TouchAction action, int32_t x, int32_t y)
{
    if (!IsSlot(id))
        return;
    Release(*this);
    clickTime[id] = 0;
    Gesture::CancelEvent(id, action, x, y);
}

int ClickGesture::ClickWindowMiliseconds() const
{
    // The zone's trigger time, or the default without a zone, plus the 100 ms range.
    const int trigger = Zone() ? Zone()->TriggerClickMiliseconds() : TouchZone::DefaultTriggerMiliseconds;
    return trigger + ClickRangeMiliseconds;
}

void ClickGesture::CheckClickAfterTimeout(std::chrono::milliseconds delay, int32_t id)
{
    // The weak pointer lets the gesture be destroyed while the check waits; the task runs
    // detached.
    Runtime::Forget(ClickAfterTimeout(weak_from_this(), delay, id, clickTime[id]));
}

QCoro::Task<> ClickGesture::ClickAfterTimeout(std::weak_ptr<Gesture> gesture, std::chrono::milliseconds delay,
                                              int32_t id, int64_t pressTime)
{
    try {
        co_await Runtime::Delay(delay);
        // Nothing happens if the gesture is gone; the cast holds because the weak pointer came
        // from this ClickGesture.
        if (const auto self = std::static_pointer_cast<ClickGesture>(gesture.lock()))
            self->ClickIfStillPending(id, pressTime);
    } catch (...) {
        FailureLog::Write(Logger::LogLevel::ERROR, ClickGestureTag, std::current_exception(), "A click after the touch's time-out failed");
    }
}

// Every move of a held touch starts a check; only the press that is still pending clicks,
// so a check left over from an earlier touch of the slot never clicks a newer one early.
void ClickGesture::ClickIfStillPending(int32_t id, int64_t pressTime)
{
    if (clickTime[id] == 0 || clickTime[id] != pressTime)
        return;
    // A failing click handler must not leave the click pending, or the release would
    // click a second time.
    try {
        Click(*this);
    } catch (...) {
        Logger::ErrorT(ClickGestureTag, std::current_exception(), "A click after the touch's time-out failed");
    }
    CancelChain(id);
}

} // namespace Veltrix::Core::TouchZones
