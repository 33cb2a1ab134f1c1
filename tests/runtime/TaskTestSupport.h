#pragma once

// Helpers for tests of the UI thread, the pool and coroutines: run the UI thread's event
// loop until a condition holds (with a guard so that a bug fails instead of hanging),
// install a virtual clock, and collect unhandled exceptions.

#include "runtime/clock/VirtualClock.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UnhandledException.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <string>
#include <thread>
#include <vector>

namespace RuntimeTests {

inline constexpr std::chrono::milliseconds Guard{20000};

// Lets the work a test started on the thread pool finish and hands its results to the
// coroutines that wait for them on this thread: a test that ended during such a wait would
// leave its coroutine suspended for good (a leak when the program ends), or resume it in
// the next test. A resumed coroutine may start more pool work, hence the few rounds.
// False when the pool did not go idle within the guard time.
inline bool SettlePoolWork(std::chrono::milliseconds guard = Guard)
{
    for (int round = 0; round < 3; ++round) {
        if (!Runtime::ThreadPool::WaitForIdle(guard))
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// Runs the event loop until `done` holds; false when the guard time passed first.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds guard = Guard)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(guard, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return done();
}

// The result of a finished task, or its exception rethrown. (QCoro 0.8's waitFor never
// returns when the task failed.)
template <typename T>
T ResultOf(QCoro::Task<T>& task)
{
    if (!task.isReady())
        throw std::logic_error("the task has not finished");
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Stored> value;
    std::exception_ptr error;
    auto take = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await task;
            else
                value.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
    };
    take();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

// Runs the event loop until `task` has finished, then returns its result (or rethrows).
template <typename T>
T Await(QCoro::Task<T>& task)
{
    if (!PumpUntil([&] { return task.isReady(); }))
        throw std::runtime_error("the task did not finish in time");
    return ResultOf(task);
}

template <typename T>
T Await(QCoro::Task<T>&& task)
{
    return Await(task);
}

// Makes a VirtualClock the current clock for the life of the object.
class ScopedVirtualClock {
public:
    ScopedVirtualClock() : m_previous(Runtime::Clock::SetCurrent(m_clock)) {}
    ~ScopedVirtualClock() { Runtime::Clock::SetCurrent(m_previous); }
    Runtime::VirtualClock& operator*() const { return *m_clock; }
    Runtime::VirtualClock* operator->() const { return m_clock.get(); }

private:
    std::shared_ptr<Runtime::VirtualClock> m_clock = std::make_shared<Runtime::VirtualClock>();
    std::shared_ptr<Runtime::Clock> m_previous;
};

// Collects what reaches the unhandled-exception handler, with the thread it ran on.
class UnhandledRecorder {
public:
    UnhandledRecorder()
        : m_previous(Runtime::SetUnhandledExceptionHandler([this](std::exception_ptr error) {
              std::lock_guard lock(m_mutex);
              m_messages.push_back(Runtime::DescribeException(error));
              m_threads.push_back(std::this_thread::get_id());
          }))
    {
    }
    ~UnhandledRecorder() { Runtime::SetUnhandledExceptionHandler(m_previous); }

    std::vector<std::string> Messages() const
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    std::vector<std::thread::id> Threads() const
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_messages;
    std::vector<std::thread::id> m_threads;
    Runtime::UnhandledExceptionHandler m_previous;
};

} // namespace RuntimeTests
