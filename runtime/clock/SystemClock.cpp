#include "runtime/clock/SystemClock.h"

#include "runtime/threading/UnhandledException.h"

#include <pthread.h>

namespace Runtime {

std::shared_ptr<SystemClock> SystemClock::Instance()
{
    static const auto instance = std::make_shared<SystemClock>();
    return instance;
}

SystemClock::~SystemClock()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

Clock::Duration SystemClock::SteadyTime() const
{
    return std::chrono::steady_clock::now().time_since_epoch();
}

Clock::WallTimePoint SystemClock::WallTime() const
{
    return std::chrono::system_clock::now();
}

Clock::TimerId SystemClock::ScheduleAt(Duration deadline, Callback callback)
{
    TimerId id = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { TimerThread(); });
        const bool earliest = !m_timers.NextDeadline() || deadline < *m_timers.NextDeadline();
        id = m_timers.Add(deadline, std::move(callback));
        if (!earliest)
            return id;
    }
    m_changed.notify_all();
    return id;
}

bool SystemClock::Cancel(TimerId id)
{
    std::lock_guard lock(m_mutex);
    return m_timers.Remove(id);
}

void SystemClock::TimerThread()
{
    pthread_setname_np(pthread_self(), "mimblet-timer");
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (auto due = m_timers.TakeDue(SteadyTime())) {
            lock.unlock();
            InvokeReportingFailure(due->callback);
            due.reset();   // the callback's captures die outside the lock
            lock.lock();
            continue;
        }
        if (const auto next = m_timers.NextDeadline())
            m_changed.wait_until(lock, std::chrono::steady_clock::time_point(*next));
        else
            m_changed.wait(lock);
    }
}

} // namespace Runtime
