/*
 * Serialises actions through a shared Queue. Push appends an item and posts a pool job only when
 * none is active; that job runs the head item, then posts itself again while items remain. The
 * running flag, changed only under the mutex, keeps one job at a time and keeps the items in
 * posting order. Each item's OneShot is the completion that the coroutines await.
 */
#include "platform/WinUtils/Tasks/TaskExecutor.h"

#include "runtime/Exceptions.h"
#include "runtime/clock/Clock.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/OneShot.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UnhandledException.h"

#include <deque>
#include <mutex>
#include <optional>

namespace Veltrix::WinUtils::Tasks {

// Shared with the pool jobs, so queued actions outlive the executor.
struct TaskExecutor::Queue : std::enable_shared_from_this<Queue> {
    struct Item {
        std::function<void()> action;
        std::stop_token cancel;
        Runtime::OneShot<> done;
    };

    std::mutex mutex;
    std::deque<Item> items;
    bool running = false;   // a pool job owns the head of the queue

    // Queues the action; the result completes when it has run.
    Runtime::OneShot<> Push(std::function<void()> action, std::stop_token cancel)
    {
        Runtime::OneShot<> done;
        {
            std::lock_guard lock(mutex);
            items.push_back({std::move(action), std::move(cancel), done});
            // exchange returns the old flag. If a job is already active it will reach this item,
            // so nothing new is posted; otherwise this call sets the flag and starts the job.
            if (std::exchange(running, true))
                return done;
        }
        PostNext();
        return done;
    }

    void PostNext()
    {
        // The job holds a shared_ptr to the queue, which keeps the queue alive after the executor
        // is destroyed.
        Runtime::ThreadPool::Post([self = shared_from_this()] { self->RunNext(); });
    }

    // On a pool thread: runs the oldest item, then hands the next one to the pool.
    void RunNext()
    {
        std::optional<Item> item;
        {
            std::lock_guard lock(mutex);
            // running stays true from the post until RunNext finds the queue empty, so the queue
            // holds an item here.
            item.emplace(std::move(items.front()));
            items.pop_front();
        }
        // Runs outside the lock, so a Push from another thread, or from the action itself, never
        // waits for the action.
        Run(*item);
        {
            std::lock_guard lock(mutex);
            if (items.empty()) {
                // Cleared under the lock that Push uses, so a later Push sees false and posts a
                // fresh job.
                running = false;
                return;
            }
        }
        PostNext();
    }

    static void Run(Item& item)
    {
        // The token is checked only at the item's turn, so a cancelled item completes no earlier
        // than the items ahead of it.
        if (item.cancel.stop_requested()) {
            item.done.TrySetException(std::make_exception_ptr(Runtime::OperationCanceledException()));
            return;
        }
        try {
            item.action();
            item.done.TrySetResult();
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            item.done.TrySetException(error);
            // The failure completes the item's task and is also reported.
            Runtime::ReportUnhandledException(error);
        }
    }
};

TaskExecutor::TaskExecutor() : m_queue(std::make_shared<Queue>()) {}

TaskExecutor::~TaskExecutor() = default;

QCoro::Task<> TaskExecutor::Post(std::function<void()> action, std::stop_token cancel)
{
    const Runtime::OneShot<> done = m_queue->Push(std::move(action), std::move(cancel));
    co_await done;
}

QCoro::Task<> TaskExecutor::PostDelayed(std::function<void()> action, std::chrono::milliseconds delay,
                                        std::stop_token cancel)
{
    // The queue, not the executor: the wait may outlast it.
    const std::shared_ptr<Queue> queue = m_queue;
    // The action is pushed only after the wait, so it lands behind everything posted during the
    // delay.
    co_await Runtime::Delay(delay, cancel);
    const Runtime::OneShot<> done = queue->Push(std::move(action), std::move(cancel));
    co_await done;
}

QCoro::Task<> TaskExecutor::PostAtTime(std::function<void()> action, std::chrono::system_clock::time_point time,
                                       std::stop_token cancel)
{
    // The wall time is read once, at call time; a time already past gives a negative delay, passed
    // on unchanged.
    const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(time - Runtime::Clock::Current()->WallTime());
    return PostDelayed(std::move(action), delay, std::move(cancel));
}

} // namespace Veltrix::WinUtils::Tasks
