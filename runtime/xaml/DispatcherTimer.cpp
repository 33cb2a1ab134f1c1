/*
 * Drives ticks from the clock: each due deadline is posted to the UI thread, schedules the next
 * deadline, then raises Tick. A generation count and a weak token drop ticks already under way
 * after Stop, a restart or destruction.
 */
#include "runtime/xaml/DispatcherTimer.h"

#include "runtime/threading/UiThread.h"
#include "runtime/threading/UnhandledException.h"

#include <algorithm>

namespace Runtime::Xaml {

DispatcherTimer::DispatcherTimer() = default;

DispatcherTimer::~DispatcherTimer() { Stop(); }

void DispatcherTimer::SetInterval(std::chrono::milliseconds interval)
{
    m_interval = interval;
    if (m_enabled)
        Start();
}

void DispatcherTimer::Start()
{
    Stop();
    m_enabled = true;
    m_clock = Clock::Current();
    Schedule(m_clock->SteadyTime() + std::max(m_interval, std::chrono::milliseconds(1)));
}

void DispatcherTimer::Stop()
{
    m_enabled = false;
    ++m_generation;
    if (m_clock && m_timer != 0)
        m_clock->Cancel(m_timer);
    m_timer = 0;
}

void DispatcherTimer::Schedule(Clock::Duration deadline)
{
    const std::weak_ptr<bool> alive = m_alive;
    const std::uint64_t generation = m_generation;
    // On the clock's thread: the tick itself runs on the UI thread.
    m_timer = m_clock->ScheduleAt(deadline, [this, alive, generation, deadline] {
        PostToUiThread([this, alive, generation, deadline] {
            // The token expires when the timer is destroyed, so a tick posted before that does
            // nothing.
            if (alive.lock())
                OnDue(generation, deadline);
        });
    });
}

void DispatcherTimer::OnDue(std::uint64_t generation, Clock::Duration deadline)
{
    if (!m_enabled || generation != m_generation)
        return;
    const Clock::Duration step = std::max(m_interval, std::chrono::milliseconds(1));
    Clock::Duration next = deadline + step;
    const Clock::Duration now = m_clock->SteadyTime();
    if (next <= now)
        next = now + step - (now - deadline) % step;
    Schedule(next);
    // The next tick is scheduled before Tick runs, so a handler that calls Stop cancels that next
    // tick.
    InvokeReportingFailure([this] { Tick(); });
}

} // namespace Runtime::Xaml
