/*
 * Gives each connection a hidden QObject whose slot runs a stored function, so a signal known only
 * by its name can call C++ code. What that function throws goes to the unhandled-exception
 * handler.
 */
#include "runtime/xaml/SignalRelay.h"

#include "runtime/threading/UnhandledException.h"

namespace Runtime::Xaml {

SignalRelay::SignalRelay(std::function<void()> action, QObject* owner) : QObject(owner), m_action(std::move(action)) {}

bool SignalRelay::Connect(QObject* sender, const char* signal, std::function<void()> action, QObject* owner)
{
    if (!sender)
        return false;
    // The relay becomes a child of owner, or of the sender, so Qt deletes it with that object; the
    // unique_ptr frees it if connect fails.
    auto relay = std::unique_ptr<SignalRelay>(new SignalRelay(std::move(action), owner ? owner : sender));
    if (!QObject::connect(sender, signal, relay.get(), SLOT(Relay())))
        return false;
    relay.release();   // its owner's child
    return true;
}

void SignalRelay::Relay() { InvokeReportingFailure(m_action); }

} // namespace Runtime::Xaml
