#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <boost/signals2/signal.hpp>

#include <chrono>
#include <memory>
#include <optional>

class QObject;
class QParallelAnimationGroup;

namespace Runtime::Xaml {

// A set of property animations that run together: the XAML storyboard of double
// animations. Time is the animation timer's, which tests drive from the virtual clock
// (ClockAnimationDriver). UI thread only.
//
//     Storyboard fade;
//     fade.AddDoubleAnimation(popupBackground, "opacity", 0.0, 1.0, 300ms, QEasingCurve::InOutSine);
//     fade.Completed.connect([] { ... });
//     fade.Begin();
class Storyboard {
public:
    Storyboard();
    ~Storyboard();
    Storyboard(const Storyboard&) = delete;
    Storyboard& operator=(const Storyboard&) = delete;

    // Animates a numeric property of `target` (an element, a transform) from `from` (the
    // property's value when the storyboard begins when empty) to `to`. Added while
    // running, it joins the next Begin.
    void AddDoubleAnimation(QObject* target, const char* property, std::optional<double> from, double to,
                            std::chrono::milliseconds duration, QEasingCurve easing = QEasingCurve::Linear);

    // Starts from the beginning (restarts when running).
    void Begin();
    // Stops where it is; the animated properties keep their current values and Completed
    // is not raised.
    void Stop();
    void Pause();
    void Resume();
    // Jumps to a time from the beginning, setting the properties for it.
    void Seek(std::chrono::milliseconds time);

    bool IsRunning() const;
    std::chrono::milliseconds Duration() const;

    // Raised on the UI thread after the last animation ended by itself. The handler may
    // destroy the storyboard.
    boost::signals2::signal<void()> Completed;

private:
    std::unique_ptr<QParallelAnimationGroup> m_group;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Runtime::Xaml
