#include "runtime/threading/ThreadPoolTimer.h"

#include "runtime/Exceptions.h"
#include "runtime/threading/ThreadPool.h"

#include <mutex>

namespace Runtime {

// Shared by the handle, the clock's pending timer and the handlers queued on the pool.
struct ThreadPoolTimer::State : std::enable_shared_from_this<State> {
    std::mutex mutex;
    std::shared_ptr<Clock> clock;
    Handler elapsed;
    Handler destroyed;
    Clock::Duration period{0};      // zero: one-shot
    Clock::TimerId pending = 0;     // the clock's timer for the next deadline
    int running = 0;                // handlers queued or running on the pool
    bool finished = false;          // no more deadlines: cancelled, or a one-shot that fired
    bool cancelled = false;
    bool destroyedPosted = false;

    // On the clock's thread: hand the handler to the pool and arm the next deadline.
    void Fire(Clock::Duration deadline)
    {
        std::lock_guard lock(mutex);
        if (finished)
            return;
        ++running;
        if (period > Clock::Duration::zero())
            Arm(deadline + period);
        else
            finished = true;
        ThreadPool::Post([self = shared_from_this()] { self->RunHandler(); });
    }

    // With the mutex held.
    void Arm(Clock::Duration deadline)
    {
        // The pending timer keeps the state alive: a timer runs on when its handle is dropped.
        pending = clock->ScheduleAt(deadline, [self = shared_from_this(), deadline] { self->Fire(deadline); });
    }

    // On a pool thread.
    void RunHandler()
    {
        Handler handler;
        {
            std::lock_guard lock(mutex);
            // Cancelled after it was queued: it does not start.
            if (!cancelled)
                handler = elapsed;
        }
        struct Done {
            State& state;
            ~Done() { state.HandlerDone(); }
        } done{*this};
        if (handler)
            handler();
    }

    void HandlerDone()
    {
        std::lock_guard lock(mutex);
        --running;
        PostDestroyedIfDone();
    }

    void Cancel()
    {
        std::shared_ptr<Clock> owner;
        Clock::TimerId timer = 0;
        {
            std::lock_guard lock(mutex);
            if (cancelled)
                return;
            cancelled = true;
            const bool wasArmed = !finished;
            finished = true;
            owner = wasArmed ? clock : nullptr;
            timer = pending;
            PostDestroyedIfDone();
        }
        if (owner)
            owner->Cancel(timer);   // outside the lock: the clock may be waiting to run our Fire
    }

    // With the mutex held. The handlers are released here, so a handler that holds the
    // timer's owner does not keep it alive for ever.
    void PostDestroyedIfDone()
    {
        if (!finished || running > 0 || destroyedPosted)
            return;
        destroyedPosted = true;
        Handler onDestroyed = std::move(destroyed);
        elapsed = nullptr;
        if (onDestroyed)
            ThreadPool::Post(std::move(onDestroyed));
    }
};

namespace {

std::shared_ptr<ThreadPoolTimer> Start(ThreadPoolTimer::Handler elapsed, ThreadPoolTimer::Handler destroyed,
                                       std::chrono::milliseconds delay, std::chrono::milliseconds period)
{
    if (delay < std::chrono::milliseconds::zero())
        throw ArgumentOutOfRangeException("delay");
    if (period < std::chrono::milliseconds::zero())
        throw ArgumentOutOfRangeException("period");
    auto state = std::make_shared<ThreadPoolTimer::State>();
    state->clock = Clock::Current();
    state->elapsed = std::move(elapsed);
    state->destroyed = std::move(destroyed);
    state->period = period;
    {
        std::lock_guard lock(state->mutex);
        state->Arm(state->clock->SteadyTime() + (period > period.zero() ? period : delay));
    }
    return std::make_shared<ThreadPoolTimer>(std::move(state), delay, period);
}

} // namespace

std::shared_ptr<ThreadPoolTimer> ThreadPoolTimer::CreateTimer(Handler elapsed, std::chrono::milliseconds delay,
                                                              Handler destroyed)
{
    return Start(std::move(elapsed), std::move(destroyed), delay, std::chrono::milliseconds::zero());
}

std::shared_ptr<ThreadPoolTimer> ThreadPoolTimer::CreatePeriodicTimer(Handler elapsed, std::chrono::milliseconds period,
                                                                      Handler destroyed)
{
    return Start(std::move(elapsed), std::move(destroyed), std::chrono::milliseconds::zero(), period);
}

void ThreadPoolTimer::Cancel()
{
    m_state->Cancel();
}

} // namespace Runtime
