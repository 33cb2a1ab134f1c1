/*
 * Start arms a platform timer whose callback holds only a weak pointer and the arming number of
 * that Start. Elapsed, run on a pool thread, takes the recursive lock and runs the user callback
 * only if that number is still current and the timer is enabled. Stop cancels and drops the
 * platform timer. SetInterval restarts a running timer by calling Stop and then Start under the
 * same lock. After its callback, a one-shot timer clears its platform timer and disables itself.
 */
#include "platform/WinUtils/Utils/VxThreadPoolTimer.h"

#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Utils/Assert.h"
#include "runtime/Exceptions.h"

#include <cstdio>

namespace Veltrix::WinUtils::Utils {

using Log::Logger;

namespace {

// A time span as logs show it: "[-][d.]hh:mm:ss[.fff]".
std::string SpanText(std::chrono::milliseconds span)
{
    using namespace std::chrono;
    const bool negative = span < span.zero();
    const auto total = negative ? -span.count() : span.count();
    const auto days = total / duration_cast<milliseconds>(hours(24)).count();
    // Each field is the whole count divided by its unit, modulo the next larger unit. For example,
    // 90061001 ms gives 1 day, 01:01:01 and 1 ms, which prints as "1.01:01:01.0010000".
    const auto hour = total / 3600000 % 24;
    const auto minute = total / 60000 % 60;
    const auto second = total / 1000 % 60;
    const auto millis = total % 1000;
    char text[64];
    int length = std::snprintf(text, sizeof text, "%s", negative ? "-" : "");
    if (days > 0)
        length += std::snprintf(text + length, sizeof text - length, "%lld.", static_cast<long long>(days));
    length += std::snprintf(text + length, sizeof text - length, "%02lld:%02lld:%02lld", static_cast<long long>(hour),
                            static_cast<long long>(minute), static_cast<long long>(second));
    if (millis > 0)
        std::snprintf(text + length, sizeof text - length, ".%03lld0000", static_cast<long long>(millis));
    return text;
}

} // namespace

VxThreadPoolTimer::VxThreadPoolTimer(std::string name, std::chrono::milliseconds interval, std::function<void()> callback,
                                     bool periodic)
    : Name(std::move(name)), Periodic(periodic), Callback(std::move(callback)), TimerInterval(interval)
{
    Assert::NotNull(Callback, "callback");
}

VxThreadPoolTimer::~VxThreadPoolTimer()
{
    // Cancels any armed platform timer. A run already under way cannot reach this object, because
    // its weak pointer no longer locks once destruction has begun.
    if (ThreadPoolTimer)
        ThreadPoolTimer->Cancel();
}

std::chrono::milliseconds VxThreadPoolTimer::Interval()
{
    std::lock_guard lock(Lock);
    return TimerInterval;
}

void VxThreadPoolTimer::SetInterval(std::chrono::milliseconds interval)
{
    std::lock_guard lock(Lock);
    // The count is checked as a double against 2147483647 ms, so 3000000000 ms is refused while 0
    // ms is taken.
    const auto totalMilliseconds = static_cast<double>(interval.count());
    if (totalMilliseconds < 0)
        throw Runtime::ArgumentOutOfRangeException("Interval", "Timer interval is too small");
    if (totalMilliseconds > 2147483647.0)
        throw Runtime::ArgumentOutOfRangeException("Interval", "Timer interval is too large");
    TimerInterval = interval;
    // Stop and Start lock the recursive mutex again, which this thread already holds. Start
    // re-arms with the new TimerInterval and a new arming number.
    if (Enabled) {
        Stop();
        Start();
    }
}

bool VxThreadPoolTimer::IsEnabled()
{
    std::lock_guard lock(Lock);
    return Enabled;
}

// Takes no lock of its own: Start and Stop each take it.
void VxThreadPoolTimer::SetIsEnabled(bool enabled)
{
    if (enabled)
        Start();
    else
        Stop();
}

void VxThreadPoolTimer::Start()
{
    std::lock_guard lock(Lock);
    // When the timer already runs, no second platform timer is made and Arming is not advanced.
    if (Enabled)
        return;
    Enabled = true;
    Assert::IsTrue(ThreadPoolTimer == nullptr, "ThreadPoolTimer has to be null before restart");
    // The platform timer holds the object weakly: a timer its owner dropped stops.
    auto elapsed = [weak = weak_from_this(), arming = ++Arming] {
        if (const auto self = weak.lock())
            self->Elapsed(arming);
    };
    // The timer is created under the lock, so even a run that fires at once waits in Elapsed until
    // ThreadPoolTimer and Enabled are set.
    ThreadPoolTimer = Periodic ? Runtime::ThreadPoolTimer::CreatePeriodicTimer(elapsed, TimerInterval)
                               : Runtime::ThreadPoolTimer::CreateTimer(elapsed, TimerInterval);
    Logger::DebugT(Tag, "Created timer [Name:{0}, TimerInterval:{1}, Periodic:{2}]", Name, SpanText(TimerInterval), Periodic);
}

void VxThreadPoolTimer::Stop()
{
    std::lock_guard lock(Lock);
    if (!Enabled)
        return;
    Assert::NotNull(ThreadPoolTimer, "ThreadPoolTimer");
    ThreadPoolTimer->Cancel();
    // Arming is left as it is. Enabled being false is enough for Elapsed to drop a pending run,
    // and the next Start advances Arming.
    ThreadPoolTimer = nullptr;
    Enabled = false;
    Logger::DebugT(Tag, "Timer stopped [Name:{0}]", Name);
}

void VxThreadPoolTimer::Elapsed(uint64_t arming)
{
    std::lock_guard lock(Lock);
    // A run of a platform timer that Stop cancelled while the run waited for the lock.
    if (arming != Arming || !Enabled)
        return;
    // The callback runs with the lock held, so Stop or SetInterval on another thread waits until
    // it returns.
    Callback();
    if (!Periodic) {
        // A one-shot timer has had its only run. Clearing it here lets the null check in Start
        // pass when the timer is armed again.
        ThreadPoolTimer = nullptr;
        Enabled = false;
    }
}

} // namespace Veltrix::WinUtils::Utils
