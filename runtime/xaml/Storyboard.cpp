/*
 * Wraps one parallel animation group, so every added property animation runs at the same time and
 * the storyboard lasts as long as its longest animation. Begin, Stop, Pause, Resume and Seek map
 * onto the group's own state changes. Completion reaches Completed only through a call posted to
 * the UI thread's event loop.
 */
#include "runtime/xaml/Storyboard.h"

#include "runtime/Exceptions.h"
#include "runtime/threading/UiThread.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace Runtime::Xaml {

Storyboard::Storyboard() : m_group(std::make_unique<QParallelAnimationGroup>())
{
    // Raised from the event loop rather than inside the group's own signal, so that a
    // handler may drop the storyboard.
    std::weak_ptr<bool> alive = m_alive;
    // alive is a weak copy of m_alive, which dies with the storyboard. The posted call checks it,
    // so a finish that is still queued when the storyboard is destroyed raises nothing.
    QObject::connect(m_group.get(), &QAbstractAnimation::finished, [this, alive] {
        PostToUiThread([this, alive] {
            if (alive.lock())
                Completed();
        });
    });
}

Storyboard::~Storyboard() = default;

void Storyboard::AddDoubleAnimation(QObject* target, const char* property, std::optional<double> from, double to,
                                    std::chrono::milliseconds duration, QEasingCurve easing)
{
    if (!target)
        throw ArgumentNullException("target");
    if (duration.count() < 0)
        throw ArgumentOutOfRangeException("duration");
    auto animation = std::make_unique<QPropertyAnimation>(target, property);
    if (from)
        animation->setStartValue(*from);
    animation->setEndValue(to);
    animation->setDuration(static_cast<int>(duration.count()));
    animation->setEasingCurve(easing);
    m_group->addAnimation(animation.release());   // the group owns its animations
}

void Storyboard::Begin()
{
    // start does nothing on a running group, so stopping first makes Begin restart from time zero,
    // whether the group was running, paused or stopped.
    m_group->stop();
    m_group->start();
}

void Storyboard::Stop() { m_group->stop(); }
void Storyboard::Pause() { m_group->pause(); }
void Storyboard::Resume() { m_group->resume(); }

void Storyboard::Seek(std::chrono::milliseconds time)
{
    // Property animations write their targets only when not stopped. Starting and then pausing a
    // stopped group lets the seek set the properties, and Resume continues from the sought time.
    if (m_group->state() == QAbstractAnimation::Stopped) {
        m_group->start();
        m_group->pause();
    }
    m_group->setCurrentTime(static_cast<int>(time.count()));
}

bool Storyboard::IsRunning() const { return m_group->state() == QAbstractAnimation::Running; }

// The longest duration among the animations, and 0 when none were added.
std::chrono::milliseconds Storyboard::Duration() const { return std::chrono::milliseconds(m_group->duration()); }

} // namespace Runtime::Xaml
