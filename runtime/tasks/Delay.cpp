#include "runtime/tasks/Delay.h"

#include "runtime/Exceptions.h"
#include "runtime/clock/Clock.h"
#include "runtime/tasks/ResumeOnUiThread.h"
#include "runtime/threading/UiThread.h"

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <optional>

namespace Runtime {

namespace {

// Shared by the awaiter, the clock's timer and the stop callback; whichever of the timer
// and the stop request comes first resumes the coroutine, the other does nothing.
struct DelayState {
    std::weak_ptr<Clock> clock;   // the clock's timer holds this state: no cycle through it
    std::atomic<Clock::TimerId> timer{0};
    std::coroutine_handle<> continuation;
    std::atomic<bool> finished{false};
    std::atomic<bool> cancelled{false};
    std::optional<std::stop_callback<std::function<void()>>> onStop;

    void Finish(bool byCancel)
    {
        if (finished.exchange(true))
            return;
        cancelled = byCancel;
        ResumeOnUiThread::Post(continuation);
    }
};

// What the clock's timer holds. A timer the clock drops without running it (the clock is
// gone, e.g. a test's virtual clock at the test's end) ends the delay as cancelled: the
// waiting coroutine unwinds instead of staying suspended for good. Any thread.
class TimerHold {
public:
    explicit TimerHold(std::shared_ptr<DelayState> state) : m_state(std::move(state)) {}
    // Nothing when the timer ran or was cancelled. Without an application object the
    // process is ending (the system clock's timers die with it): nothing could resume the
    // coroutine any more.
    ~TimerHold()
    {
        if (QCoreApplication::instance())
            m_state->Finish(true);
    }
    TimerHold(const TimerHold&) = delete;
    TimerHold& operator=(const TimerHold&) = delete;

    void Fire() { m_state->Finish(false); }

private:
    std::shared_ptr<DelayState> m_state;
};

class DelayAwaiter {
public:
    DelayAwaiter(Clock::Duration delay, std::stop_token cancel) : m_delay(delay), m_cancel(std::move(cancel)) {}

    bool await_ready() const { return m_delay == Clock::Duration::zero() && IsUiThread(); }

    void await_suspend(std::coroutine_handle<> continuation)
    {
        // The coroutine may resume, and this awaiter die, before we return: use locals only.
        auto state = m_state;
        const auto delay = m_delay;
        state->continuation = continuation;
        const auto clock = Clock::Current();
        state->clock = clock;
        // The stop callback is registered first: a token already stopped finishes at once.
        if (m_cancel.stop_possible()) {
            DelayState* raw = state.get();   // the callback lives inside the state
            state->onStop.emplace(m_cancel, [raw] { raw->Finish(true); });
        }
        if (state->finished)
            return;
        state->timer = clock->ScheduleAfter(delay, [hold = std::make_shared<TimerHold>(state)] { hold->Fire(); });
        if (state->cancelled)
            DropTimer(*state);   // stopped meanwhile, perhaps before await_resume saw the timer
    }

    void await_resume() const
    {
        if (!m_state->cancelled)
            return;
        DropTimer(*m_state);
        throw OperationCanceledException();
    }

private:
    // A cancelled delay does not leave its timer waiting in the clock.
    static void DropTimer(DelayState& state)
    {
        const auto clock = state.clock.lock();
        if (const auto timer = state.timer.load(); timer && clock)
            clock->Cancel(timer);
    }

    Clock::Duration m_delay;
    std::stop_token m_cancel;
    std::shared_ptr<DelayState> m_state = std::make_shared<DelayState>();
};

} // namespace

QCoro::Task<> Delay(std::chrono::milliseconds delay, std::stop_token cancel)
{
    if (delay < std::chrono::milliseconds::zero())
        throw ArgumentOutOfRangeException("delay", "The delay cannot be negative.");
    if (cancel.stop_requested())
        throw OperationCanceledException();
    co_await DelayAwaiter(delay, std::move(cancel));
}

} // namespace Runtime
