#pragma once

#include <coroutine>
#include <deque>
#include <mutex>

namespace Runtime {

// A semaphore with one slot that coroutines await instead of blocking a thread. The slot
// goes to waiters in the order they started waiting; each resumes on the UI thread.
// TryWait and Release may be called from any thread. The semaphore must outlive its
// waiters.
class AsyncSemaphore {
public:
    class Awaiter {
    public:
        explicit Awaiter(AsyncSemaphore& semaphore) : m_semaphore(semaphore) {}
        bool await_ready() const;
        void await_suspend(std::coroutine_handle<> continuation) const;
        void await_resume() const noexcept {}

    private:
        AsyncSemaphore& m_semaphore;
    };

    AsyncSemaphore() = default;
    AsyncSemaphore(const AsyncSemaphore&) = delete;
    AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

    // `co_await semaphore.WaitAsync();` continues once the slot is the caller's.
    [[nodiscard]] Awaiter WaitAsync() { return Awaiter(*this); }
    // Takes the slot when it is free; never waits.
    bool TryWait();
    // Gives the slot to the longest waiter, or frees it. InvalidOperationException when
    // the slot is already free.
    void Release();
    bool IsTaken() const;

private:
    mutable std::mutex m_mutex;
    bool m_taken = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

} // namespace Runtime
