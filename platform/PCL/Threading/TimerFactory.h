/*
 * The interface the platform implements so that the static Timer creators can make its timers;
 * Timer::SetTimerFactory installs one.
 */
#pragma once

#include "platform/PCL/Threading/Timer.h"

namespace PlatformPCL::Threading {

// Makes the platform's timers.
class TimerFactory {
public:
    virtual ~TimerFactory() = default;

    // The overloads that take a TimerDestroyedHandler mirror those without it, and Timer's static
    // creators call each one with the same arguments.
    virtual std::shared_ptr<Timer> CreateTimer(TimerElapsedHandler handler, std::chrono::milliseconds delay) = 0;
    virtual std::shared_ptr<Timer> CreateTimer(TimerElapsedHandler handler, std::chrono::milliseconds delay,
                                               TimerDestroyedHandler destroyed) = 0;
    virtual std::shared_ptr<Timer> CreatePeriodicTimer(TimerElapsedHandler handler, std::chrono::milliseconds period) = 0;
    virtual std::shared_ptr<Timer> CreatePeriodicTimer(TimerElapsedHandler handler, std::chrono::milliseconds period,
                                                       TimerDestroyedHandler destroyed) = 0;
};

} // namespace PlatformPCL::Threading
