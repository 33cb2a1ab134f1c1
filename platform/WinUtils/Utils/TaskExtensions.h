#pragma once

// What becomes of a failure of a task nobody awaits, for the app's own tasks: the
// runtime's policies under the names the app uses.

#include "runtime/tasks/TaskPolicies.h"

#include <QCoro/QCoroTask>

namespace Veltrix::WinUtils::Utils {

class TaskExtensions {
public:
    TaskExtensions() = delete;

    // A fault of the task goes to the app's unhandled-exception handler on the UI thread.
    // Cancellation (OperationCanceledException) is no fault and goes nowhere. Returns a
    // task with the same outcome, for callers that also await it.
    template <typename T>
    static QCoro::Task<T> FailOnException(QCoro::Task<T> task)
    {
        return Runtime::FailOnException(std::move(task));
    }

    // A fault of the task is observed and dropped.
    template <typename T>
    static QCoro::Task<T> IgnoreExceptions(QCoro::Task<T>&& task)
    {
        return Runtime::IgnoreExceptions(std::move(task));
    }
};

} // namespace Veltrix::WinUtils::Utils
