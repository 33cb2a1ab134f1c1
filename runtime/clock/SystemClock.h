#pragma once

#include "runtime/clock/Clock.h"
#include "runtime/clock/internal/TimerQueue.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Runtime {

// The real clock: std::chrono's steady and system clocks, and one timer thread (started
// at the first timer) that runs due callbacks.
class SystemClock final : public Clock {
public:
    static std::shared_ptr<SystemClock> Instance();

    SystemClock() = default;
    ~SystemClock() override;
    SystemClock(const SystemClock&) = delete;
    SystemClock& operator=(const SystemClock&) = delete;

    Duration SteadyTime() const override;
    WallTimePoint WallTime() const override;
    TimerId ScheduleAt(Duration deadline, Callback callback) override;
    bool Cancel(TimerId id) override;
    // Nothing: real time takes no steps.
    void SetStepObserver(Callback) override {}

private:
    void TimerThread();   // runs on the timer thread

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Internal::TimerQueue m_timers;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace Runtime
