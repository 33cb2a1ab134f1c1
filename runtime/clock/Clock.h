#pragma once

// The one replaceable clock of the process: steady time for measuring, wall time for
// what is stored and sent, and timers for delays. The real clock serves the app; tests
// install a VirtualClock and move time by hand.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace Runtime {

class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    using WallTimePoint = std::chrono::system_clock::time_point;
    using TimerId = std::uint64_t;
    using Callback = std::function<void()>;

    virtual ~Clock() = default;

    // Monotonic time since an origin fixed for the life of the clock. Any thread.
    virtual Duration SteadyTime() const = 0;
    // Calendar time (it may jump when the user changes the system clock). Any thread.
    virtual WallTimePoint WallTime() const = 0;

    // Runs `callback` once when steady time reaches `deadline` (at once when it already
    // has). Callbacks run on the clock's own thread (the timer thread of the real clock,
    // the advancing thread of a virtual one), one at a time in deadline order: keep them
    // short and hand real work to the pool or the UI thread. A callback that throws is
    // reported as an unhandled exception. Any thread.
    virtual TimerId ScheduleAt(Duration deadline, Callback callback) = 0;
    // Removes a timer that has not started to run; false when it already ran, is running
    // or never existed. Never waits for a running callback. Any thread.
    virtual bool Cancel(TimerId id) = 0;
    // Replaces the step observer (null: none): what runs on the UI thread each time the
    // clock's time takes a step there, so that work the step queued for the UI thread is
    // delivered at the time it was queued. The real clock takes no steps (its time flows
    // while the event loop turns) and never calls it; a virtual one calls it as it
    // advances. Any thread.
    virtual void SetStepObserver(Callback observer) = 0;
    // Removes every pending timer without running it: what waits on one ends (a delay
    // resumes its coroutine with OperationCanceledException, through the UI thread). The
    // app calls it as it ends, so that no wait outlives it. Any thread.
    virtual void DropTimers() = 0;

    TimerId ScheduleAfter(Duration delay, Callback callback);
    double SteadySeconds() const;
    std::int64_t SteadyMs() const;
    std::int64_t WallTimeMs() const;   // milliseconds since the Unix epoch

    // The process-wide clock: the system clock unless a test installed another.
    static std::shared_ptr<Clock> Current();
    // Installs `clock` (null restores the system clock) and returns the one it replaces.
    static std::shared_ptr<Clock> SetCurrent(std::shared_ptr<Clock> clock);
};

} // namespace Runtime
