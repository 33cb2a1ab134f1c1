#pragma once

#include "runtime/clock/Clock.h"

#include <boost/signals2/signal.hpp>

#include <chrono>
#include <cstdint>
#include <memory>

namespace Runtime::Xaml {

// A timer whose Tick runs on the UI thread every Interval while it is enabled. Time is
// the current clock's (Clock::Current() when started), so tests drive it with a
// virtual clock. Ticks are due at fixed steps from Start; a late tick is not repeated
// to catch up. Setting Interval while enabled restarts the count. An interval below
// one millisecond counts as one. UI thread only.
//
//     DispatcherTimer timer;
//     timer.SetInterval(1s);
//     timer.Tick.connect([] { ... });
//     timer.Start();
class DispatcherTimer {
public:
    DispatcherTimer();
    ~DispatcherTimer();
    DispatcherTimer(const DispatcherTimer&) = delete;
    DispatcherTimer& operator=(const DispatcherTimer&) = delete;

    std::chrono::milliseconds Interval() const { return m_interval; }
    void SetInterval(std::chrono::milliseconds interval);
    bool IsEnabled() const { return m_enabled; }
    // Starts counting from now (restarts when enabled).
    void Start();
    void Stop();

    // What a handler throws goes to the unhandled-exception handler; the timer goes on.
    // A handler may stop or destroy the timer.
    boost::signals2::signal<void()> Tick;

private:
    void Schedule(Clock::Duration deadline);
    void OnDue(std::uint64_t generation, Clock::Duration deadline);

    std::chrono::milliseconds m_interval{0};
    bool m_enabled = false;
    std::shared_ptr<Clock> m_clock;
    Clock::TimerId m_timer = 0;
    // Ticks of an earlier start that were already under way are dropped.
    std::uint64_t m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Runtime::Xaml
