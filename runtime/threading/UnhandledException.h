#pragma once

// Where failures that nobody can catch end up: an exception thrown by work posted to the
// UI thread or to the pool, by a clock callback, or by a task marked FailOnException.
// Exceptions never travel through Qt's event loop; they are handed to one handler on the
// UI thread instead. The app installs its crash-report handler at start-up; until then
// the failure is logged as critical and the app goes on.

#include <exception>
#include <functional>
#include <string>

namespace Runtime {

using UnhandledExceptionHandler = std::function<void(std::exception_ptr)>;

// Installs the handler (an empty one restores the default) and returns the previous one.
// Any thread.
UnhandledExceptionHandler SetUnhandledExceptionHandler(UnhandledExceptionHandler handler);

// Hands `error` to the handler on the UI thread: at once when called there, otherwise
// posted. Without a UI thread to post to, the default handling runs on the caller's
// thread. A handler that throws is logged. Any thread.
void ReportUnhandledException(std::exception_ptr error);

// Runs `action`, reporting whatever it throws through ReportUnhandledException.
void InvokeReportingFailure(const std::function<void()>& action) noexcept;

// The text of an exception for logs: what() of a std::exception, else a fixed text.
std::string DescribeException(const std::exception_ptr& error);

} // namespace Runtime
