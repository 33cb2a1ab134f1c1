#pragma once

#include "platform/PCL/Threading/Timer.h"
#include "runtime/threading/ThreadPoolTimer.h"

#include <mutex>

namespace PlatformPCL::Threading {

// A Timer over the platform's thread-pool timer. A zero delay makes a periodic platform
// timer with the period, otherwise a one-shot one with the delay; a one-shot timer of
// zero delay thus runs once, at once. The handlers get this object. The timer stays
// alive while its platform timer runs (a periodic one until Cancel). Any thread.
class TimerImpl final : public Timer, public std::enable_shared_from_this<TimerImpl> {
public:
    static std::shared_ptr<TimerImpl> Create(TimerElapsedHandler handler, std::chrono::milliseconds delay,
                                             std::chrono::milliseconds period, TimerDestroyedHandler destroyed = {});

    // Installs the factory of these timers (at start-up).
    static void Extend();

    std::chrono::milliseconds Delay() const override { return PlatformTimer()->Delay(); }
    std::chrono::milliseconds Period() const override { return PlatformTimer()->Period(); }
    void Cancel() override { PlatformTimer()->Cancel(); }

private:
    std::shared_ptr<Runtime::ThreadPoolTimer> PlatformTimer() const;

    // Set once by Create; a handler that runs at once waits here until it is.
    mutable std::mutex m_mutex;
    std::shared_ptr<Runtime::ThreadPoolTimer> timer;
};

} // namespace PlatformPCL::Threading
