#pragma once

#include "runtime/tasks/ResumeOnUiThread.h"
#include "runtime/threading/ThreadPool.h"

#include <QCoro/QCoroTask>

#include <concepts>
#include <exception>
#include <optional>
#include <source_location>
#include <type_traits>

namespace Runtime {

namespace Detail {

// Runs the job on the pool while the awaiting coroutine is suspended, then resumes the
// coroutine on the UI thread. The awaiter lives in the suspended coroutine's frame, so
// the pool thread writes the result straight into it; the UI-thread hand-over orders
// that write before the read.
template <typename Job, typename Result>
class PoolJobAwaiter {
public:
    PoolJobAwaiter(Job& job, std::source_location from) : m_job(job), m_from(from) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> continuation)
    {
        ThreadPool::Post(
            [this, continuation] {
                Run();
                ResumeOnUiThread::Post(continuation);
            },
            m_from);
    }

    Result await_resume()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*m_result);
    }

private:
    // On a pool thread.
    void Run() noexcept
    {
        try {
            if constexpr (std::is_void_v<Result>)
                m_job();
            else
                m_result.emplace(m_job());
        } catch (...) {
            m_error = std::current_exception();
        }
    }

    using Stored = std::conditional_t<std::is_void_v<Result>, bool, Result>;
    Job& m_job;
    std::source_location m_from;
    std::optional<Stored> m_result;
    std::exception_ptr m_error;
};

} // namespace Detail

// Runs the blocking `job` on the pool and completes with its result, or fails with what
// it threw. The job starts at once, awaited or not; the awaiting coroutine continues on
// the UI thread. The job is plain blocking code: it must not await Qt objects. It is
// taken by value, so a lambda made in the call lives as long as the task:
//     auto text = co_await RunOnPool([path] { return ReadAll(path); });
// The pool names the job by where it is called from (ThreadPool::Work).
template <std::invocable Job>
auto RunOnPool(Job job, std::source_location from = std::source_location::current())
    -> QCoro::Task<std::decay_t<std::invoke_result_t<Job&>>>
{
    using Result = std::decay_t<std::invoke_result_t<Job&>>;
    if constexpr (std::is_void_v<Result>)
        co_await Detail::PoolJobAwaiter<Job, Result>(job, from);
    else
        co_return co_await Detail::PoolJobAwaiter<Job, Result>(job, from);
}

} // namespace Runtime
