#pragma once

#include <coroutine>

namespace Runtime {

// `co_await ResumeOnUiThread();` continues the coroutine on the UI thread: at once when
// it already runs there, otherwise from the UI thread's event loop.
class ResumeOnUiThread {
public:
    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> continuation) const { Post(continuation); }
    void await_resume() const noexcept {}

    // Queues the resumption of `continuation` on the UI thread; never resumes it inline.
    // Every awaitable of ours resumes its waiters through this. Any thread.
    static void Post(std::coroutine_handle<> continuation);
};

} // namespace Runtime
