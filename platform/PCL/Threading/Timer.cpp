/*
 * Routes every timer creation through one factory that is installed at run time and held in a
 * mutex-guarded pointer. The four static creators differ only in which factory overload they call.
 * None of them works before SetTimerFactory installs a factory, and clearing the factory makes
 * them fail again.
 */
#include "platform/PCL/Threading/Timer.h"

#include "platform/PCL/Threading/TimerFactory.h"
#include "platform/WinUtils/Utils/NotImplementedInReferenceAssembly.h"

#include <mutex>

namespace PlatformPCL::Threading {

namespace {

std::mutex factoryMutex;
std::shared_ptr<TimerFactory> timerFactory;

} // namespace

std::shared_ptr<TimerFactory> Timer::InstalledFactory()
{
    // The factory pointer is copied under the lock and the creation runs after the lock is
    // released, so a factory replaced meanwhile stays alive for the call in progress, and a
    // factory may itself call these entry points without deadlock.
    std::lock_guard lock(factoryMutex);
    if (!timerFactory)
        throw Veltrix::WinUtils::Utils::NotImplementedInReferenceAssembly();
    return timerFactory;
}

void Timer::SetTimerFactory(std::shared_ptr<TimerFactory> factory)
{
    std::lock_guard lock(factoryMutex);
    timerFactory = std::move(factory);
}

std::shared_ptr<Timer> Timer::CreateTimer(TimerElapsedHandler handler, std::chrono::milliseconds delay)
{
    return InstalledFactory()->CreateTimer(std::move(handler), delay);
}

std::shared_ptr<Timer> Timer::CreateTimer(TimerElapsedHandler handler, std::chrono::milliseconds delay,
                                          TimerDestroyedHandler destroyed)
{
    return InstalledFactory()->CreateTimer(std::move(handler), delay, std::move(destroyed));
}

std::shared_ptr<Timer> Timer::CreatePeriodicTimer(TimerElapsedHandler handler, std::chrono::milliseconds period)
{
    return InstalledFactory()->CreatePeriodicTimer(std::move(handler), period);
}

std::shared_ptr<Timer> Timer::CreatePeriodicTimer(TimerElapsedHandler handler, std::chrono::milliseconds period,
                                                  TimerDestroyedHandler destroyed)
{
    return InstalledFactory()->CreatePeriodicTimer(std::move(handler), period, std::move(destroyed));
}

} // namespace PlatformPCL::Threading
