/*
 * Builds the Clock helpers on the virtual SteadyTime, WallTime and ScheduleAt, and keeps the
 * process-wide current clock in one slot guarded by a mutex.
 */
#include "runtime/clock/Clock.h"

#include "runtime/clock/SystemClock.h"

#include <mutex>
#include <utility>

namespace Runtime {

namespace {

std::mutex currentMutex;

std::shared_ptr<Clock>& CurrentSlot()
{
    // A function-local static, so the system clock is made on the first call rather than during
    // static initialisation.
    static std::shared_ptr<Clock> current = SystemClock::Instance();
    return current;
}

} // namespace

Clock::TimerId Clock::ScheduleAfter(Duration delay, Callback callback)
{
    // A relative delay becomes an absolute steady deadline: at steady time 10 s, a 2 s delay
    // schedules at 12 s.
    return ScheduleAt(SteadyTime() + delay, std::move(callback));
}

double Clock::SteadySeconds() const
{
    return std::chrono::duration<double>(SteadyTime()).count();
}

std::int64_t Clock::SteadyMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyTime()).count();
}

std::int64_t Clock::WallTimeMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(WallTime().time_since_epoch()).count();
}

std::shared_ptr<Clock> Clock::Current()
{
    std::lock_guard lock(currentMutex);
    return CurrentSlot();
}

std::shared_ptr<Clock> Clock::SetCurrent(std::shared_ptr<Clock> clock)
{
    if (!clock)
        clock = SystemClock::Instance();
    std::lock_guard lock(currentMutex);
    // Returns the replaced clock, so a test can install it again afterwards.
    return std::exchange(CurrentSlot(), std::move(clock));
}

} // namespace Runtime
