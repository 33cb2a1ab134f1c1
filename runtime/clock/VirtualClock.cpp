/*
 * Keeps virtual steady time as a plain duration under one mutex and moves it only in Advance,
 * which takes due timers one at a time and drops the lock to run each, then runs queued UI work
 * and the step observer. Wall time is steady time plus a stored offset, so SetWallTime changes
 * only the offset.
 */
#include "runtime/clock/VirtualClock.h"

#include "runtime/Exceptions.h"
#include "runtime/threading/UiThread.h"
#include "runtime/threading/UnhandledException.h"

namespace Runtime {

VirtualClock::~VirtualClock()
{
    DropTimers();
    if (IsUiThread())
        RunPendingUiActions();
}

void VirtualClock::DropTimers()
{
    std::unique_lock lock(m_mutex);
    auto dropped = m_timers.TakeAll();
    lock.unlock();
    // The callbacks' captures die here, outside the lock: they may schedule timers anew.
}

Clock::Duration VirtualClock::SteadyTime() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

Clock::WallTimePoint VirtualClock::WallTime() const
{
    std::lock_guard lock(m_mutex);
    return m_wallAtZero + std::chrono::duration_cast<WallTimePoint::duration>(m_now);
}

Clock::TimerId VirtualClock::ScheduleAt(Duration deadline, Callback callback)
{
    std::lock_guard lock(m_mutex);
    return m_timers.Add(deadline, std::move(callback));
}

bool VirtualClock::Cancel(TimerId id)
{
    std::lock_guard lock(m_mutex);
    return m_timers.Remove(id);
}

void VirtualClock::Advance(Duration by)
{
    if (by < Duration::zero())
        throw ArgumentOutOfRangeException("by", "Time cannot move backwards.");
    EndStep();   // what ran before this call
    std::unique_lock lock(m_mutex);
    const Duration target = m_now + by;
    while (auto due = m_timers.TakeDue(target)) {
        // Time never moves back: a timer scheduled for 3 ms while now is 5 ms runs with now still
        // at 5 ms.
        m_now = std::max(m_now, due->deadline);
        lock.unlock();
        InvokeReportingFailure(due->callback);
        due.reset();
        if (IsUiThread())
            RunPendingUiActions();
        EndStep();
        lock.lock();
    }
    // With nothing due before the target, time lands on it: Advance(10 ms) from 5 ms ends at 15 ms
    // even if no timer ran.
    m_now = std::max(m_now, target);
}

void VirtualClock::SetWallTime(WallTimePoint wallTime)
{
    std::lock_guard lock(m_mutex);
    m_wallAtZero = wallTime - std::chrono::duration_cast<WallTimePoint::duration>(m_now);
}

void VirtualClock::SetStepObserver(Callback observer)
{
    std::lock_guard lock(m_mutex);
    m_stepObserver = std::move(observer);
}

void VirtualClock::EndStep()
{
    if (!IsUiThread())
        return;
    Callback observer;
    {
        std::lock_guard lock(m_mutex);
        // The observer is copied out so it runs without the lock and may reset itself or schedule
        // timers.
        observer = m_stepObserver;
    }
    if (observer)
        InvokeReportingFailure(observer);
}

std::size_t VirtualClock::PendingTimers() const
{
    std::lock_guard lock(m_mutex);
    return m_timers.Size();
}

} // namespace Runtime
