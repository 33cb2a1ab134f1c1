/*
 * Routes exceptions nobody caught to one installed handler, run on the UI thread when one exists,
 * else on the reporting thread; with no handler, or one that throws, the error is logged as
 * critical. The handler sits in a mutex-guarded global and is copied out before each call.
 */
#include "runtime/threading/UnhandledException.h"

#include "runtime/threading/UiThread.h"

#include <QtGlobal>

#include <mutex>
#include <utility>

namespace Runtime {

namespace {

std::mutex handlerMutex;
UnhandledExceptionHandler installedHandler;

void LogUnhandled(const std::exception_ptr& error)
{
    qCritical("Unhandled exception: %s", DescribeException(error).c_str());
}

// On the UI thread (or, without one, on the reporting thread).
void Handle(const std::exception_ptr& error)
{
    UnhandledExceptionHandler handler;
    {
        // Copied under the lock and called outside it, so a handler may itself call
        // SetUnhandledExceptionHandler without deadlocking on this mutex.
        std::lock_guard lock(handlerMutex);
        handler = installedHandler;
    }
    if (!handler) {
        LogUnhandled(error);
        return;
    }
    try {
        handler(error);
    } catch (...) {
        LogUnhandled(error);
        qCritical("The unhandled-exception handler failed: %s", DescribeException(std::current_exception()).c_str());
    }
}

} // namespace

UnhandledExceptionHandler SetUnhandledExceptionHandler(UnhandledExceptionHandler handler)
{
    std::lock_guard lock(handlerMutex);
    return std::exchange(installedHandler, std::move(handler));
}

void ReportUnhandledException(std::exception_ptr error)
{
    // PostToUiThread returns false when there is no application object; the error is then handled
    // here, on the caller's thread.
    if (IsUiThread() || !PostToUiThread([error] { Handle(error); }))
        Handle(error);
}

void InvokeReportingFailure(const std::function<void()>& action) noexcept
{
    try {
        action();
    } catch (...) {
        ReportUnhandledException(std::current_exception());
    }
}

std::string DescribeException(const std::exception_ptr& error)
{
    if (!error)
        return "no exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

} // namespace Runtime
