#pragma once

#include "runtime/Exceptions.h"
#include "runtime/tasks/ResumeOnUiThread.h"
#include "runtime/threading/UiThread.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>
#include <variant>
#include <vector>

namespace Runtime {

// A result that is set once and awaited: the first TrySetResult or TrySetException wins
// and later ones return false. Any number of coroutines may await it, before or after it
// is set; each resumes on the UI thread with a copy of the result, or with the exception
// rethrown. Setting is thread-safe. Copies share one result.
template <typename T = void>
class OneShot {
    struct Empty {};
    using Stored = std::conditional_t<std::is_void_v<T>, Empty, T>;

    struct State {
        std::mutex mutex;
        std::variant<std::monostate, Stored, std::exception_ptr> outcome;
        std::vector<std::coroutine_handle<>> waiters;

        bool IsSet() const { return outcome.index() != 0; }
    };

public:
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : m_state(std::move(state)) {}

        bool await_ready() const
        {
            std::lock_guard lock(m_state->mutex);
            return m_state->IsSet() && IsUiThread();
        }

        void await_suspend(std::coroutine_handle<> continuation) const
        {
            {
                std::lock_guard lock(m_state->mutex);
                if (!m_state->IsSet()) {
                    m_state->waiters.push_back(continuation);
                    return;
                }
            }
            ResumeOnUiThread::Post(continuation);
        }

        T await_resume() const
        {
            std::lock_guard lock(m_state->mutex);
            if (const auto* error = std::get_if<std::exception_ptr>(&m_state->outcome))
                std::rethrow_exception(*error);
            if constexpr (!std::is_void_v<T>)
                return std::get<Stored>(m_state->outcome);
        }

    private:
        std::shared_ptr<State> m_state;
    };

    template <typename U = T>
        requires(!std::is_void_v<U>)
    bool TrySetResult(U value)
    {
        return Complete(Stored(std::move(value)));
    }

    template <typename U = T>
        requires std::is_void_v<U>
    bool TrySetResult()
    {
        return Complete(Stored{});
    }

    bool TrySetException(std::exception_ptr error)
    {
        if (!error)
            throw ArgumentNullException("error");
        return Complete(std::move(error));
    }

    bool IsCompleted() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->IsSet();
    }

    Awaiter operator co_await() const { return Awaiter(m_state); }

private:
    template <typename Outcome>
    bool Complete(Outcome&& outcome)
    {
        std::vector<std::coroutine_handle<>> waiters;
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->IsSet())
                return false;
            m_state->outcome = std::forward<Outcome>(outcome);
            waiters.swap(m_state->waiters);
        }
        for (auto waiter : waiters)
            ResumeOnUiThread::Post(waiter);
        return true;
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace Runtime
