#pragma once

#include "runtime/clock/Clock.h"

#include <QAnimationDriver>

#include <chrono>
#include <cstdint>
#include <memory>

namespace Runtime::Xaml {

// Drives Qt's animations (storyboards, QML transitions and animations) from a Runtime
// clock instead of the screen's refresh: while an animation runs it ticks every
// `interval` of that clock's time, and it rests while none does. On a VirtualClock it
// also delivers, at each step of Advance, the queued calls by which Qt starts animations,
// so a test that advances the clock sees every animation begin at the time it was begun
// and run at exactly that time, and a long Advance with nothing animating costs nothing
// (the clock's step observer, Clock::SetStepObserver).
// Construct after the first window (the scene graph may install a driver of its own)
// and before any animation runs; it uninstalls itself when destroyed. UI thread only.
class ClockAnimationDriver : public QAnimationDriver {
    Q_OBJECT

public:
    explicit ClockAnimationDriver(std::shared_ptr<Clock> clock = Clock::Current(),
                                  std::chrono::milliseconds interval = std::chrono::milliseconds(1));
    ~ClockAnimationDriver() override;

    qint64 elapsed() const override;

protected:
    void start() override;
    void stop() override;

private:
    void Tick();
    void ScheduleTick();
    void CancelTick();

    std::shared_ptr<Clock> m_clock;
    std::chrono::milliseconds m_interval;
    std::int64_t m_startMs = 0;
    Clock::TimerId m_timer = 0;
    bool m_tickPending = false;
    std::uint64_t m_tickGeneration = 0;   // a tick of an older generation was cancelled
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Runtime::Xaml
