#include "runtime/tasks/AsyncSemaphore.h"

#include "runtime/Exceptions.h"
#include "runtime/tasks/ResumeOnUiThread.h"
#include "runtime/threading/UiThread.h"

#include <utility>

namespace Runtime {

bool AsyncSemaphore::Awaiter::await_ready() const
{
    // Off the UI thread the coroutine must move there even when the slot is free.
    return IsUiThread() && m_semaphore.TryWait();
}

void AsyncSemaphore::Awaiter::await_suspend(std::coroutine_handle<> continuation) const
{
    {
        std::lock_guard lock(m_semaphore.m_mutex);
        if (m_semaphore.m_taken) {
            m_semaphore.m_waiters.push_back(continuation);
            return;
        }
        m_semaphore.m_taken = true;
    }
    ResumeOnUiThread::Post(continuation);
}

bool AsyncSemaphore::TryWait()
{
    std::lock_guard lock(m_mutex);
    return !std::exchange(m_taken, true);
}

void AsyncSemaphore::Release()
{
    std::coroutine_handle<> next;
    {
        std::lock_guard lock(m_mutex);
        if (!m_taken)
            throw InvalidOperationException("The semaphore has no slot taken to release.");
        if (m_waiters.empty()) {
            m_taken = false;
            return;
        }
        // The slot passes straight to the next waiter, so nobody can take it in between.
        next = m_waiters.front();
        m_waiters.pop_front();
    }
    ResumeOnUiThread::Post(next);
}

bool AsyncSemaphore::IsTaken() const
{
    std::lock_guard lock(m_mutex);
    return m_taken;
}

} // namespace Runtime
