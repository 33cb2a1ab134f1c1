#pragma once

#include "runtime/clock/Clock.h"
#include "runtime/clock/internal/TimerQueue.h"

#include <mutex>

namespace Runtime {

// A clock for tests: time stands still until Advance moves it. Advance runs every timer
// that falls due, in deadline order, with SteadyTime() equal to each timer's deadline
// while it runs, so a test never sleeps to wait for a timer.
//
// Called on the UI thread, Advance also runs the UI-thread work that each timer queued
// (the continuation of a delay) before moving on, so a coroutine that awaits one delay
// after another sees each one end at its own virtual time. Called elsewhere, that work
// waits for the UI thread's event loop as usual.
//
// A step observer, when set, runs on the UI thread where an event loop would turn between
// steps: as Advance begins and after each timer with the UI work it queued. An animation
// driver uses it to deliver the queued calls that start animations at the time they were
// made, without ticking through time in which nothing runs.
// Thread-safe; advance from one thread at a time.
class VirtualClock final : public Clock {
public:
    // 2024-01-01T00:00:00Z: a fixed calendar start keeps tests reproducible.
    static constexpr WallTimePoint DefaultWallStart{std::chrono::milliseconds(1704067200000)};

    explicit VirtualClock(WallTimePoint wallStart = DefaultWallStart) : m_wallAtZero(wallStart) {}
    // Drops the timers that never fell due, which ends what waits on them (a delay resumes
    // its coroutine with OperationCanceledException). On the UI thread the work they queued
    // runs before it returns, as in Advance: a test that ends while a coroutine waits on
    // its clock leaves nothing suspended behind.
    ~VirtualClock() override;

    Duration SteadyTime() const override;
    WallTimePoint WallTime() const override;
    TimerId ScheduleAt(Duration deadline, Callback callback) override;
    bool Cancel(TimerId id) override;

    // Moves time forward by `by` (not negative), running what falls due on the way.
    void Advance(Duration by);
    // Sets the calendar time without moving steady time (a change of the system clock).
    void SetWallTime(WallTimePoint wallTime);
    // The step observer runs only when Advance is called on the UI thread.
    void SetStepObserver(Callback observer) override;
    void DropTimers() override;
    std::size_t PendingTimers() const;

private:
    void EndStep();

    mutable std::mutex m_mutex;
    Duration m_now{0};
    WallTimePoint m_wallAtZero;   // wall time when steady time was zero
    Internal::TimerQueue m_timers;
    Callback m_stepObserver;
};

} // namespace Runtime
