#include "platform/Parlora/Tasks/TimerTask.h"

#include "runtime/Exceptions.h"
#include "runtime/clock/Clock.h"
#include "runtime/tasks/OneShot.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UnhandledException.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace Veltrix::Parlora::Tasks {

// Shared by the task and its loop, so a loop in flight never outlives what it reads.
struct TimerTask::State {
    TimerTaskDelegate onRun;
    std::atomic<std::int64_t> delayMs{100};
    std::mutex mutex;   // guards the three below
    bool started = false;
    bool completed = false;
    Runtime::OneShot<> loopEnded;   // the running loop's end
};

TimerTask::TimerTask() : m_state(std::make_shared<State>()), OnRun(m_state->onRun) {}

TimerTask::~TimerTask()
{
    Stop();
}

std::int64_t TimerTask::DelayMs() const
{
    return m_state->delayMs;
}

void TimerTask::SetDelayMs(std::int64_t value)
{
    if (value < 0)
        throw Runtime::ArgumentOutOfRangeException("value", "The delay cannot be negative.");
    m_state->delayMs = value;
}

bool TimerTask::Running() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->started;
}

bool TimerTask::Completed() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->completed;
}

void TimerTask::SetCompleted(bool value)
{
    std::lock_guard lock(m_state->mutex);
    m_state->completed = value;
}

QCoro::Task<> TimerTask::Start()
{
    Runtime::OneShot<> loopEnded;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->started) {
            // The running loop goes on; a stop it was asked for is withdrawn.
            m_state->completed = false;
            co_return;
        }
        m_state->started = true;
        m_state->completed = false;
        m_state->loopEnded = Runtime::OneShot<>();
        loopEnded = m_state->loopEnded;
    }
    auto state = m_state;
    Runtime::ThreadPool::Post([state] { RunOnce(state); });
    co_await loopEnded;
}

void TimerTask::Stop()
{
    std::lock_guard lock(m_state->mutex);
    m_state->completed = true;
}

// On a pool thread: one run, then the end test, then the pause before the next run.
void TimerTask::RunOnce(const std::shared_ptr<State>& state)
{
    try {
        state->onRun();
    } catch (...) {
        // The loop must go on (or end) as asked; the failure is the subscriber's.
        Runtime::ReportUnhandledException(std::current_exception());
    }
    {
        std::lock_guard lock(state->mutex);
        if (state->completed) {
            state->started = false;
            state->loopEnded.TrySetResult();
            return;
        }
    }
    Runtime::Clock::Current()->ScheduleAfter(std::chrono::milliseconds(state->delayMs.load()), [state] {
        Runtime::ThreadPool::Post([state] { RunOnce(state); });
    });
}

} // namespace Veltrix::Parlora::Tasks
