#pragma once

#include "runtime/xaml/DeclaredDoubleAnimation.h"
#include "runtime/xaml/Storyboard.h"

#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <vector>

namespace Runtime::Xaml {

// A storyboard declared in markup, found by name and run from code:
//
//     XStoryboard { objectName: "FadeIn"; speedRatio: 2
//         XDoubleAnimation { target: title; property: "opacity"; from: 0; to: 1; duration: 300 } }
//
//     auto* fade = control.GetElement<DeclaredStoryboard>("FadeIn");
//     fade->Completed.connect([] { ... });
//     fade->Begin();
//
// SpeedRatio divides every duration (2 runs twice as fast); a change applies from the
// next Begin. Completed follows the end of a run that was not stopped; what its
// handler throws goes to the unhandled-exception handler. UI thread only.
class DeclaredStoryboard : public QObject {
    Q_OBJECT
    Q_PROPERTY(double speedRatio READ SpeedRatio WRITE SetSpeedRatio)
    Q_PROPERTY(QQmlListProperty<Runtime::Xaml::DeclaredDoubleAnimation> animations READ Animations)
    Q_CLASSINFO("DefaultProperty", "animations")

public:
    explicit DeclaredStoryboard(QObject* parent = nullptr);
    ~DeclaredStoryboard() override;

    double SpeedRatio() const { return m_speedRatio; }
    // A ratio at or below zero (or not finite) is refused with a warning.
    void SetSpeedRatio(double ratio);

    void Begin();
    void Stop();
    bool IsRunning() const;

    boost::signals2::signal<void()> Completed;

private:
    QQmlListProperty<DeclaredDoubleAnimation> Animations();

    double m_speedRatio = 1.0;
    std::vector<QPointer<DeclaredDoubleAnimation>> m_animations;
    std::unique_ptr<Storyboard> m_storyboard;
};

} // namespace Runtime::Xaml
