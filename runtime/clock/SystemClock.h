#pragma once

#include "runtime/clock/Clock.h"
#include "runtime/clock/internal/TimerQueue.h"

#include <mutex>
#include <optional>
#include <thread>

namespace Runtime {

// The real clock: std::chrono's steady and system clocks, and one timer thread (started
// at the first timer) that runs due callbacks. The thread sleeps on a kernel timer set to
// the earliest deadline: scheduling or cancelling a timer re-arms it without waking the
// thread, which wakes only when a timer is due (a condition variable would wake it at
// every new earliest deadline, twice for each short delay).
class SystemClock final : public Clock {
public:
    static std::shared_ptr<SystemClock> Instance();

    SystemClock();
    ~SystemClock() override;
    SystemClock(const SystemClock&) = delete;
    SystemClock& operator=(const SystemClock&) = delete;

    Duration SteadyTime() const override;
    WallTimePoint WallTime() const override;
    TimerId ScheduleAt(Duration deadline, Callback callback) override;
    bool Cancel(TimerId id) override;
    // Nothing: real time takes no steps.
    void SetStepObserver(Callback) override {}
    void DropTimers() override;

private:
    void TimerThread();   // runs on the timer thread
    // Sets the kernel timer to `deadline` (steady time), or stops it. With the mutex held.
    void Arm(std::optional<Duration> deadline);

    std::mutex m_mutex;
    Internal::TimerQueue m_timers;
    bool m_stopping = false;
    int m_timerFd = -1;   // the kernel timer the thread sleeps on (CLOCK_MONOTONIC, steady time)
    std::thread m_thread;
};

} // namespace Runtime
