/*
 * Builds TimerImpl objects over the runtime's thread-pool timer and installs the factory that
 * makes them. Create wraps the caller's handlers in closures that hold the new object, picks a
 * periodic or one-shot platform timer from the delay, and stores that timer under the object's
 * mutex. Delay, Period and Cancel later read the stored timer under the same mutex.
 */
#include "platform/PCL/Threading/TimerImpl.h"

#include "platform/PCL/Threading/TimerFactoryImpl.h"

namespace PlatformPCL::Threading {

std::shared_ptr<TimerImpl> TimerImpl::Create(TimerElapsedHandler handler, std::chrono::milliseconds delay,
                                             std::chrono::milliseconds period, TimerDestroyedHandler destroyed)
{
    auto self = std::make_shared<TimerImpl>();
    // The platform timer holds this object through its handlers until it is done with
    // them (after its last run, or after Cancel).
    Runtime::ThreadPoolTimer::Handler elapsed = [self, handler = std::move(handler)] {
        // With an empty handler the timer still runs but does nothing on each tick.
        if (handler)
            handler(*self);
    };
    Runtime::ThreadPoolTimer::Handler onDestroyed;
    // Without a destroyed handler the platform timer gets an empty one.
    if (destroyed)
        onDestroyed = [self, destroyed = std::move(destroyed)] { destroyed(*self); };
    std::lock_guard lock(self->m_mutex);
    self->timer = delay == std::chrono::milliseconds::zero()
                      ? Runtime::ThreadPoolTimer::CreatePeriodicTimer(std::move(elapsed), period, std::move(onDestroyed))
                      : Runtime::ThreadPoolTimer::CreateTimer(std::move(elapsed), delay, std::move(onDestroyed));
    return self;
}

std::shared_ptr<Runtime::ThreadPoolTimer> TimerImpl::PlatformTimer() const
{
    std::lock_guard lock(m_mutex);
    return timer;
}

void TimerImpl::Extend()
{
    // Until this runs, Timer's static creators throw NotImplementedInReferenceAssembly.
    SetTimerFactory(std::make_shared<TimerFactoryImpl>());
}

std::shared_ptr<Timer> TimerFactoryImpl::CreateTimer(TimerElapsedHandler handler, std::chrono::milliseconds delay)
{
    return TimerImpl::Create(std::move(handler), delay, std::chrono::milliseconds::zero());
}

std::shared_ptr<Timer> TimerFactoryImpl::CreateTimer(TimerElapsedHandler handler, std::chrono::milliseconds delay,
                                                     TimerDestroyedHandler destroyed)
{
    return TimerImpl::Create(std::move(handler), delay, std::chrono::milliseconds::zero(), std::move(destroyed));
}

std::shared_ptr<Timer> TimerFactoryImpl::CreatePeriodicTimer(TimerElapsedHandler handler, std::chrono::milliseconds period)
{
    // Example: a 500 ms period becomes Create(handler, 0, 500 ms), and the zero delay sends it to
    // ThreadPoolTimer::CreatePeriodicTimer with 500 ms.
    return TimerImpl::Create(std::move(handler), std::chrono::milliseconds::zero(), period);
}

std::shared_ptr<Timer> TimerFactoryImpl::CreatePeriodicTimer(TimerElapsedHandler handler, std::chrono::milliseconds period,
                                                             TimerDestroyedHandler destroyed)
{
    return TimerImpl::Create(std::move(handler), std::chrono::milliseconds::zero(), period, std::move(destroyed));
}

} // namespace PlatformPCL::Threading
