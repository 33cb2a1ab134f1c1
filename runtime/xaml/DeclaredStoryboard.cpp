/*
 * Runs a markup-declared storyboard by building a fresh Storyboard from the declared animations on
 * every Begin, with durations divided by the speed ratio. The markup engine fills m_animations
 * through the list property. Begin stops and replaces any earlier run, and Stop and IsRunning act
 * only on the latest one.
 */
#include "runtime/xaml/DeclaredStoryboard.h"

#include "runtime/threading/UnhandledException.h"

#include <cmath>

namespace Runtime::Xaml {

DeclaredStoryboard::DeclaredStoryboard(QObject* parent) : QObject(parent) {}

DeclaredStoryboard::~DeclaredStoryboard() = default;

void DeclaredStoryboard::SetSpeedRatio(double ratio)
{
    // Markup sets it: an exception must not unwind through the markup engine.
    if (!(ratio > 0) || !std::isfinite(ratio)) {
        qWarning("Storyboard %s: speed ratio %g refused", qPrintable(objectName()), ratio);
        return;
    }
    m_speedRatio = ratio;
}

void DeclaredStoryboard::Begin()
{
    // Built anew for each run, at the speed ratio of the moment.
    auto storyboard = std::make_unique<Storyboard>();
    for (const auto& animation : m_animations) {
        // An animation that has been destroyed, or whose target has, reads as null through
        // QPointer and is skipped.
        if (!animation || !animation->m_target)
            continue;
        std::optional<double> from;
        if (animation->m_from.isValid())
            from = animation->m_from.toDouble();
        // For example, 300 ms at ratio 2 gives 150 ms, and 100 ms at ratio 3 gives llround(33.3) =
        // 33 ms.
        const auto duration = std::chrono::milliseconds(std::llround(animation->m_duration / m_speedRatio));
        storyboard->AddDoubleAnimation(animation->m_target, animation->m_property.toUtf8().constData(), from,
                                       animation->m_to, duration, animation->m_easing);
    }
    // A handler that throws reaches the unhandled-exception handler instead of unwinding into the
    // storyboard.
    storyboard->Completed.connect([this] { InvokeReportingFailure([this] { Completed(); }); });
    // The previous run is stopped before it is dropped, so its animations stop driving the same
    // properties as the new run.
    if (m_storyboard)
        m_storyboard->Stop();
    m_storyboard = std::move(storyboard);
    m_storyboard->Begin();
}

void DeclaredStoryboard::Stop()
{
    if (m_storyboard)
        m_storyboard->Stop();
}

bool DeclaredStoryboard::IsRunning() const { return m_storyboard && m_storyboard->IsRunning(); }

QQmlListProperty<DeclaredDoubleAnimation> DeclaredStoryboard::Animations()
{
    return QQmlListProperty<DeclaredDoubleAnimation>(
        this, nullptr,
        [](QQmlListProperty<DeclaredDoubleAnimation>* list, DeclaredDoubleAnimation* animation) {
            static_cast<DeclaredStoryboard*>(list->object)->m_animations.emplace_back(animation);
        },
        [](QQmlListProperty<DeclaredDoubleAnimation>* list) {
            return static_cast<qsizetype>(static_cast<DeclaredStoryboard*>(list->object)->m_animations.size());
        },
        [](QQmlListProperty<DeclaredDoubleAnimation>* list, qsizetype index) -> DeclaredDoubleAnimation* {
            return static_cast<DeclaredStoryboard*>(list->object)->m_animations.at(static_cast<std::size_t>(index));
        },
        [](QQmlListProperty<DeclaredDoubleAnimation>* list) {
            static_cast<DeclaredStoryboard*>(list->object)->m_animations.clear();
        });
}

} // namespace Runtime::Xaml
