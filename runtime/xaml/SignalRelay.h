#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace Runtime::Xaml {

// Calls a function on a signal given by name, for objects whose classes are not public
// (Qt Quick's own items, whose signals C++ can only name). What the function throws is
// handed to the unhandled-exception handler. The relay lives as long as `owner` (the
// sender when null). UI thread only.
class SignalRelay : public QObject {
    Q_OBJECT

public:
    // `signal` as SIGNAL() spells it ("2contentYChanged()"); false when the sender has
    // no such signal.
    static bool Connect(QObject* sender, const char* signal, std::function<void()> action, QObject* owner = nullptr);

private slots:
    void Relay();

private:
    explicit SignalRelay(std::function<void()> action, QObject* owner);

    std::function<void()> m_action;
};

} // namespace Runtime::Xaml
