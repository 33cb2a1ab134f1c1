#pragma once

#include "runtime/clock/Clock.h"

#include <QAnimationDriver>

#include <chrono>
#include <memory>

namespace Runtime::Xaml {

// Drives Qt's animations (storyboards, QML transitions and animations) from a Runtime
// clock instead of the screen's refresh: while installed it ticks every `interval` of
// that clock's time, first delivering the queued calls that start animations, so a
// test that advances a VirtualClock sees every animation at exactly that time.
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

private:
    void Tick();
    void ScheduleTick();

    std::shared_ptr<Clock> m_clock;
    std::chrono::milliseconds m_interval;
    std::int64_t m_lastTickMs = 0;
    std::int64_t m_startMs = 0;
    Clock::TimerId m_timer = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Runtime::Xaml
