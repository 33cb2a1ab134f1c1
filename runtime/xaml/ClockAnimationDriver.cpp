#include "runtime/xaml/ClockAnimationDriver.h"

#include "runtime/threading/UiThread.h"

#include <QCoreApplication>

namespace Runtime::Xaml {

ClockAnimationDriver::ClockAnimationDriver(std::shared_ptr<Clock> clock, std::chrono::milliseconds interval)
    : m_clock(std::move(clock)), m_interval(interval), m_lastTickMs(m_clock->SteadyMs())
{
    install();
    ScheduleTick();
}

ClockAnimationDriver::~ClockAnimationDriver()
{
    *m_alive = false;
    m_clock->Cancel(m_timer);
    uninstall();
}

qint64 ClockAnimationDriver::elapsed() const { return m_clock->SteadyMs() - m_startMs; }

// Animations begun since the previous tick start counting from that tick, so an
// animation begun at a time runs exactly from that time (to the interval).
void ClockAnimationDriver::start()
{
    m_startMs = m_lastTickMs;
    QAnimationDriver::start();
}

void ClockAnimationDriver::ScheduleTick()
{
    std::weak_ptr<bool> alive = m_alive;
    // Runs on the clock's thread: the tick itself belongs to the UI thread.
    m_timer = m_clock->ScheduleAfter(m_interval, [this, alive] {
        CallOnUiThread([this, alive] {
            if (alive.lock())
                Tick();
        });
    });
}

void ClockAnimationDriver::Tick()
{
    // Qt starts (and stops) animations through queued calls, which queue further calls
    // of their own; deliver them at this time, as the event loop would have by now.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (isRunning())
        advance();
    m_lastTickMs = m_clock->SteadyMs();
    ScheduleTick();
}

} // namespace Runtime::Xaml
