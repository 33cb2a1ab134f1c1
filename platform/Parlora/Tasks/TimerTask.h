#pragma once

#include <QCoro/QCoroTask>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>

namespace Veltrix::Parlora::Tasks {

// Runs OnRun again and again on pool threads with a fixed pause between the end of one
// run and the start of the next, until stopped. The first run follows Start at once; a
// Stop ends the loop after its current or next run. The pause is waited on the current
// clock (Runtime::Clock), so a virtual clock drives it in tests, and no thread is held
// while it lasts.
//
// Start, Stop and the properties may be called from any thread. Destroying the task
// stops its loop; a run already in progress finishes.
class TimerTask {
    struct State;
    std::shared_ptr<State> m_state;   // declared first: OnRun refers into it

public:
    using TimerTaskDelegate = boost::signals2::signal<void()>;

    TimerTask();
    ~TimerTask();
    TimerTask(const TimerTask&) = delete;
    TimerTask& operator=(const TimerTask&) = delete;

    // The pause between two runs in milliseconds (100 by default). A negative value is
    // refused with ArgumentOutOfRangeException.
    std::int64_t DelayMs() const;
    void SetDelayMs(std::int64_t value);

    // A loop exists.
    bool Running() const;
    // A stop was requested; setting false withdraws the request.
    bool Completed() const;
    void SetCompleted(bool value);

    // Starts the loop and completes (on the UI thread) when it ends. When a loop is
    // already running it completes at once; a pending stop of that loop is withdrawn.
    QCoro::Task<> Start();
    void Stop();

    // Raised on a pool thread, never on the UI thread: subscribers that touch the UI
    // marshal themselves.
    TimerTaskDelegate& OnRun;

private:
    static void RunOnce(const std::shared_ptr<State>& state);
};

} // namespace Veltrix::Parlora::Tasks
