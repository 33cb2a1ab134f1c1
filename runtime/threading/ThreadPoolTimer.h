#pragma once

#include "runtime/clock/Clock.h"

#include <chrono>
#include <functional>
#include <memory>

namespace Runtime {

// A timer whose handler runs on the pool: once after a delay, or every period until
// cancelled. Time is the current clock's (Clock::Current() at creation), so a virtual
// clock drives it in tests. A periodic timer is due at fixed steps from its creation;
// when a handler outlasts the period, the next one starts on another pool thread. A
// periodic timer with a zero period runs once, at once.
//
// The timer keeps running when its handle is dropped; only Cancel stops it. After Cancel
// no handler starts (one that already started finishes). `destroyed` runs once on the
// pool when the timer is done: after the last handler of a one-shot timer, or after
// Cancel once no handler is running. The timer then lets go of both handlers.
// Any thread.
class ThreadPoolTimer {
public:
    using Handler = std::function<void()>;

    static std::shared_ptr<ThreadPoolTimer> CreateTimer(Handler elapsed, std::chrono::milliseconds delay,
                                                        Handler destroyed = {});
    static std::shared_ptr<ThreadPoolTimer> CreatePeriodicTimer(Handler elapsed, std::chrono::milliseconds period,
                                                                Handler destroyed = {});

    std::chrono::milliseconds Delay() const { return m_delay; }
    std::chrono::milliseconds Period() const { return m_period; }
    void Cancel();

    struct State;
    ThreadPoolTimer(std::shared_ptr<State> state, std::chrono::milliseconds delay, std::chrono::milliseconds period)
        : m_state(std::move(state)), m_delay(delay), m_period(period) {}

private:
    std::shared_ptr<State> m_state;
    const std::chrono::milliseconds m_delay;
    const std::chrono::milliseconds m_period;
};

} // namespace Runtime
