#include "runtime/xaml/ClockAnimationDriver.h"

#include "runtime/threading/UiThread.h"

#include <QCoreApplication>

namespace Runtime::Xaml {

namespace {

// Qt starts (and stops) animations through queued calls, which queue further calls of
// their own; deliver them now, as the event loop would have by this time.
void DeliverQueuedCalls()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

} // namespace

ClockAnimationDriver::ClockAnimationDriver(std::shared_ptr<Clock> clock, std::chrono::milliseconds interval)
    : m_clock(std::move(clock)), m_interval(interval)
{
    install();
    // A clock that takes steps (a virtual one) has no event loop turning while it
    // advances: each step is where the queued calls made during the step are delivered.
    m_clock->SetStepObserver(DeliverQueuedCalls);
}

ClockAnimationDriver::~ClockAnimationDriver()
{
    *m_alive = false;
    m_clock->SetStepObserver(nullptr);
    CancelTick();
    uninstall();
}

qint64 ClockAnimationDriver::elapsed() const { return m_clock->SteadyMs() - m_startMs; }

// Called by Qt when the first animation starts: animation time counts from now.
void ClockAnimationDriver::start()
{
    m_startMs = m_clock->SteadyMs();
    QAnimationDriver::start();
    ScheduleTick();
}

// Called by Qt when no animation runs any more.
void ClockAnimationDriver::stop()
{
    CancelTick();
    QAnimationDriver::stop();
}

void ClockAnimationDriver::ScheduleTick()
{
    if (m_tickPending)
        return;
    m_tickPending = true;
    const std::uint64_t generation = ++m_tickGeneration;
    std::weak_ptr<bool> alive = m_alive;
    // Runs on the clock's thread: the tick itself belongs to the UI thread.
    m_timer = m_clock->ScheduleAfter(m_interval, [this, alive, generation] {
        CallOnUiThread([this, alive, generation] {
            if (alive.lock() && generation == m_tickGeneration)
                Tick();
        });
    });
}

void ClockAnimationDriver::CancelTick()
{
    if (!m_tickPending)
        return;
    m_tickPending = false;
    ++m_tickGeneration;   // a tick already handed to the UI thread finds itself stale
    m_clock->Cancel(m_timer);
}

void ClockAnimationDriver::Tick()
{
    m_tickPending = false;
    DeliverQueuedCalls();
    if (isRunning())
        advance();
    if (isRunning())
        ScheduleTick();
}

} // namespace Runtime::Xaml
