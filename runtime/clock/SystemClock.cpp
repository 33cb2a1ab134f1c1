#include "runtime/clock/SystemClock.h"

#include "runtime/threading/UnhandledException.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include <pthread.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace Runtime {

std::shared_ptr<SystemClock> SystemClock::Instance()
{
    static const auto instance = std::make_shared<SystemClock>();
    return instance;
}

// std::chrono::steady_clock counts CLOCK_MONOTONIC, so steady time is the kernel timer's time.
SystemClock::SystemClock() : m_timerFd(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC))
{
    if (m_timerFd < 0)
        throw std::system_error(errno, std::generic_category(), "timerfd_create");
}

SystemClock::~SystemClock()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        Arm(Duration::zero());   // a time long past: the thread wakes at once
    }
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_timerFd);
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
    std::lock_guard lock(m_mutex);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { TimerThread(); });
    const bool earliest = !m_timers.NextDeadline() || deadline < *m_timers.NextDeadline();
    const TimerId id = m_timers.Add(deadline, std::move(callback));
    if (earliest)
        Arm(deadline);
    return id;
}

// The kernel timer stays set to the removed timer's deadline: the thread wakes then, finds
// nothing due and sleeps until the next one.
bool SystemClock::Cancel(TimerId id)
{
    std::lock_guard lock(m_mutex);
    return m_timers.Remove(id);
}

void SystemClock::DropTimers()
{
    std::unique_lock lock(m_mutex);
    auto dropped = m_timers.TakeAll();
    lock.unlock();
    // The callbacks' captures die here, outside the lock: they may schedule timers anew.
}

void SystemClock::Arm(std::optional<Duration> deadline)
{
    itimerspec when{};
    if (deadline) {
        // A zero time would stop the timer: the earliest time that counts is one nanosecond.
        const auto ns = std::max<std::int64_t>(deadline->count(), 1);
        when.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        when.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    }
    timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &when, nullptr);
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
        Arm(m_timers.NextDeadline());
        lock.unlock();
        // Returns once the timer has expired (at once when it expired while we were busy),
        // whoever set it last; an interrupted read just looks again.
        std::uint64_t expirations = 0;
        [[maybe_unused]] const auto read = ::read(m_timerFd, &expirations, sizeof expirations);
        lock.lock();
    }
}

} // namespace Runtime
