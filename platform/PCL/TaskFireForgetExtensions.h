#pragma once

#include "runtime/Exceptions.h"
#include "runtime/tasks/TaskPolicies.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <utility>

namespace PlatformPCL {

class TaskFireForgetExtensions {
public:
    TaskFireForgetExtensions() = delete;

    // Marks a call whose task is not awaited; a fault is ignored.
    template <typename T>
    static void Forget(QCoro::Task<T>&& task)
    {
        Runtime::Forget(std::move(task));
    }

    // Not awaited, but a fault of the task (not a cancellation) is handed to
    // `errorHandler`, on the UI thread once the task has failed.
    template <typename T>
    static void ForgetButHandleError(QCoro::Task<T>&& task, std::function<void(std::exception_ptr)> errorHandler)
    {
        Runtime::Forget(HandleError(std::move(task), std::move(errorHandler)));
    }

private:
    template <typename T>
    static QCoro::Task<> HandleError(QCoro::Task<T> task, std::function<void(std::exception_ptr)> errorHandler)
    {
        std::exception_ptr error;
        try {
            co_await task;
        } catch (const Runtime::OperationCanceledException&) {
        } catch (...) {
            error = std::current_exception();
        }
        if (error && errorHandler)
            errorHandler(error);
    }
};

} // namespace PlatformPCL
