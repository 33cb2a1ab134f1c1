#pragma once

// What becomes of the failure of a task that nobody awaits. A QCoro task runs to its end
// whether or not anyone keeps or awaits it; these mark which of three outcomes a fault of
// such a task has.

#include "runtime/Exceptions.h"
#include "runtime/threading/UnhandledException.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <type_traits>
#include <utility>

namespace Runtime {

// The task is not awaited; a fault is ignored.
template <typename T>
void Forget(QCoro::Task<T>&& task)
{
    [[maybe_unused]] const QCoro::Task<T> released = std::move(task);
}

// A fault is rethrown on the UI thread: it goes to the unhandled-exception handler there.
// A cancellation (OperationCanceledException) is no fault and goes nowhere: the app's end
// cancels every wait (Clock::DropTimers), which must not read as a crash. Returns a task
// with the same outcome, for callers that await it as well.
template <typename T>
QCoro::Task<T> FailOnException(QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            co_return co_await task;
    } catch (const OperationCanceledException&) {
        throw;
    } catch (...) {
        ReportUnhandledException(std::current_exception());
        throw;
    }
}

// A fault is observed and dropped. Our tasks report nothing for a fault that nobody
// observed, so this only states the intent; awaiting the task still sees the fault.
template <typename T>
QCoro::Task<T> IgnoreExceptions(QCoro::Task<T>&& task)
{
    return std::move(task);
}

} // namespace Runtime
