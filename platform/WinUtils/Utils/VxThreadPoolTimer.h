#pragma once

#include "runtime/threading/ThreadPoolTimer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Veltrix::WinUtils::Utils {

// A named timer that can be stopped and started again, one-shot or periodic; its callback
// runs on a pool thread. It starts disabled. A one-shot timer is disabled again once it
// fired, so Start arms it anew.
//
// One re-entrant lock guards the timer and is held while the callback runs: Stop from
// another thread waits for a running callback, and the callback may itself call Start,
// Stop or SetInterval. So a callback must never wait for a thread that may be calling
// Stop (RunOnUIThread while the UI thread stops the timer would deadlock).
// Make it with std::make_shared: the platform timer reaches it through a weak pointer.
// Any thread.
class VxThreadPoolTimer : public std::enable_shared_from_this<VxThreadPoolTimer> {
public:
    static constexpr const char* Tag = "VxThreadPoolTimer";

    // ArgumentNullException ("callback") when callback is empty. The interval is taken
    // as it is here; SetInterval checks it.
    VxThreadPoolTimer(std::string name, std::chrono::milliseconds interval, std::function<void()> callback, bool periodic);
    ~VxThreadPoolTimer();
    VxThreadPoolTimer(const VxThreadPoolTimer&) = delete;
    VxThreadPoolTimer& operator=(const VxThreadPoolTimer&) = delete;

    std::chrono::milliseconds Interval();
    // ArgumentOutOfRangeException ("Interval") below 0 ms ("Timer interval is too small")
    // or above 2147483647 ms ("Timer interval is too large"); a running timer restarts
    // with the new interval.
    void SetInterval(std::chrono::milliseconds interval);

    bool IsEnabled();
    void SetIsEnabled(bool enabled);
    void Start();
    void Stop();

private:
    void Elapsed(uint64_t arming);   // on a pool thread

    std::recursive_mutex Lock;
    const std::string Name;
    const bool Periodic;
    const std::function<void()> Callback;
    bool Enabled = false;
    std::chrono::milliseconds TimerInterval;
    std::shared_ptr<Runtime::ThreadPoolTimer> ThreadPoolTimer;
    uint64_t Arming = 0;   // counts Start calls; tells the current platform timer's runs
};

} // namespace Veltrix::WinUtils::Utils
