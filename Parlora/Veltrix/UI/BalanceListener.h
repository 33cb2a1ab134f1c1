#pragma once

#include "platform/Parlora/Events/IEventListener.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

namespace Veltrix::UI {

// The event-bus listener of a currency counter: on each balance change it hands the new
// balance to its counter on the UI thread, unless the counter is gone. Of each class of
// counter only the newest listens (its `slot`); a counter stops listening as it is
// destroyed, so the bus never reaches a destroyed one.
class BalanceListener : public Parlora::Events::IEventListener {
public:
    using Show = std::function<void(std::int32_t balance)>;

    BalanceListener(QObject* owner, Show show) : m_owner(owner), m_show(std::move(show)) {}

    // Takes `slot`'s earlier listener off the bus and puts a new one for the owner there
    // and on the bus. UI thread.
    static std::shared_ptr<BalanceListener> Register(std::shared_ptr<BalanceListener>& slot, QObject* owner, Show show);
    // Takes the listener off the bus (and out of `slot` when it is there). UI thread.
    static void Unregister(std::shared_ptr<BalanceListener>& slot, const std::shared_ptr<BalanceListener>& listener);

    // Any thread: only the type test runs here.
    void OnEvent(std::int32_t eventId, const Parlora::Events::EventData& data) override;

private:
    QPointer<QObject> m_owner;
    Show m_show;
};

} // namespace Veltrix::UI
