/*
 * The factory that TimerImpl::Extend installs; each overload maps onto TimerImpl::Create.
 */
#pragma once

#include "platform/PCL/Threading/TimerFactory.h"

namespace PlatformPCL::Threading {

// Makes TimerImpl timers.
class TimerFactoryImpl final : public TimerFactory {
public:
    // The one-shot overloads pass a zero period to Create, which builds a one-shot platform timer
    // for a non-zero delay.
    std::shared_ptr<Timer> CreateTimer(TimerElapsedHandler handler, std::chrono::milliseconds delay) override;
    std::shared_ptr<Timer> CreateTimer(TimerElapsedHandler handler, std::chrono::milliseconds delay,
                                       TimerDestroyedHandler destroyed) override;
    // The periodic overloads pass a zero delay, and that zero is what makes Create choose the
    // periodic platform timer.
    std::shared_ptr<Timer> CreatePeriodicTimer(TimerElapsedHandler handler, std::chrono::milliseconds period) override;
    std::shared_ptr<Timer> CreatePeriodicTimer(TimerElapsedHandler handler, std::chrono::milliseconds period,
                                               TimerDestroyedHandler destroyed) override;
};

} // namespace PlatformPCL::Threading
