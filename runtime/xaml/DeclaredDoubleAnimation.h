#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace Runtime::Xaml {

// One animation of a storyboard declared in markup: a numeric property of `target`
// from `from` (the value at Begin when unset) to `to` over `duration` milliseconds.
class DeclaredDoubleAnimation : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* target MEMBER m_target)
    Q_PROPERTY(QString property MEMBER m_property)
    Q_PROPERTY(QVariant from MEMBER m_from)
    Q_PROPERTY(double to MEMBER m_to)
    Q_PROPERTY(int duration MEMBER m_duration)
    Q_PROPERTY(QEasingCurve easing MEMBER m_easing)

public:
    using QObject::QObject;
    ~DeclaredDoubleAnimation() override;

    QPointer<QObject> m_target;
    QString m_property;
    QVariant m_from;
    double m_to = 0;
    int m_duration = 0;
    QEasingCurve m_easing = QEasingCurve::Linear;
};

} // namespace Runtime::Xaml
