#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace PlatformPCL::Threading {

class Timer;
class TimerFactory;

// Both get the Timer object that was created, not the platform's timer. They run on pool
// threads.
using TimerElapsedHandler = std::function<void(Timer& timer)>;
using TimerDestroyedHandler = std::function<void(Timer& timer)>;

// A one-shot or periodic timer whose handler runs on a pool thread; made by the timer
// factory the platform installs at start-up (TimerImpl::Extend).
class Timer {
public:
    virtual ~Timer() = default;

    // Through the installed factory; NotImplementedInReferenceAssembly before one is
    // installed. Any thread.
    static std::shared_ptr<Timer> CreateTimer(TimerElapsedHandler handler, std::chrono::milliseconds delay);
    static std::shared_ptr<Timer> CreateTimer(TimerElapsedHandler handler, std::chrono::milliseconds delay,
                                              TimerDestroyedHandler destroyed);
    static std::shared_ptr<Timer> CreatePeriodicTimer(TimerElapsedHandler handler, std::chrono::milliseconds period);
    static std::shared_ptr<Timer> CreatePeriodicTimer(TimerElapsedHandler handler, std::chrono::milliseconds period,
                                                      TimerDestroyedHandler destroyed);

    // Installs the factory the entry points use (null removes it). Any thread.
    static void SetTimerFactory(std::shared_ptr<TimerFactory> factory);

    virtual std::chrono::milliseconds Delay() const = 0;
    virtual std::chrono::milliseconds Period() const = 0;
    virtual void Cancel() = 0;

private:
    static std::shared_ptr<TimerFactory> InstalledFactory();
};

} // namespace PlatformPCL::Threading
