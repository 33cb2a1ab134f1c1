#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace Veltrix::WinUtils::Tasks {

// A serial queue: posted actions run one after another on pool threads, strictly in the
// order they were posted, never two at once. An action is plain blocking code.
//
// A failing action fails only its own task: the next action runs regardless, and the
// failure goes to the app's unhandled-exception handler on the UI thread. An action whose
// token is stopped before its turn does not run; its task completes as cancelled
// (OperationCanceledException) when its turn comes, not earlier, so whatever follows it
// still waits for the action ahead. Cancellation is no failure and is not reported.
//
// The returned tasks complete on the UI thread; nobody needs to await them. The queue is
// never closed: actions posted before the executor is destroyed still run.
// Any thread.
class TaskExecutor {
public:
    TaskExecutor();
    ~TaskExecutor();
    TaskExecutor(const TaskExecutor&) = delete;
    TaskExecutor& operator=(const TaskExecutor&) = delete;

    QCoro::Task<> Post(std::function<void()> action, std::stop_token cancel = {});

    // Waits `delay` on the current clock, then posts the action behind whatever was
    // posted until then. A negative delay fails the task (ArgumentOutOfRangeException);
    // a stop request during the wait cancels it. Either way nothing is posted.
    QCoro::Task<> PostDelayed(std::function<void()> action, std::chrono::milliseconds delay, std::stop_token cancel = {});

    // PostDelayed with the time from now (the clock's wall time) to `time`; a time in the
    // past fails the task and posts nothing.
    QCoro::Task<> PostAtTime(std::function<void()> action, std::chrono::system_clock::time_point time,
                             std::stop_token cancel = {});

private:
    struct Queue;
    std::shared_ptr<Queue> m_queue;
};

} // namespace Veltrix::WinUtils::Tasks
