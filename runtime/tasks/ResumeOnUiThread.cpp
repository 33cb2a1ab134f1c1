#include "runtime/tasks/ResumeOnUiThread.h"

#include "runtime/threading/UiThread.h"

#include <QtGlobal>

namespace Runtime {

bool ResumeOnUiThread::await_ready() const
{
    return IsUiThread();
}

void ResumeOnUiThread::Post(std::coroutine_handle<> continuation)
{
    // Without an application object the coroutine can never resume; it stays suspended
    // (only at shutdown, when nothing waits for it any more).
    if (!PostToUiThread([continuation] { continuation.resume(); }))
        qWarning("A coroutine could not be resumed: the UI thread is gone");
}

} // namespace Runtime
