/*
 * Keeps one slot's listener on the event bus for balance changes: Register swaps the slot's
 * listener, Unregister removes one, and OnEvent filters bus events and posts the new balance to
 * the owner's show callback on the main thread.
 */
#include "Parlora/Veltrix/UI/BalanceListener.h"

#include "economy/VirtualCurrency/VcaBalanceChangeEvent.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Utils/CommonUtils.h"

namespace Veltrix::UI {

using Parlora::Events::CommonEvents;
using Parlora::Events::EventBus;

std::shared_ptr<BalanceListener> BalanceListener::Register(std::shared_ptr<BalanceListener>& slot, QObject* owner, Show show)
{
    // Removing the old listener first means only the newest one per slot is listening.
    if (slot)
        EventBus::Instance().RemoveListener(CommonEvents::VCA_BALANCE_CHANGED, slot);
    slot = std::make_shared<BalanceListener>(owner, std::move(show));
    EventBus::Instance().AddListener(CommonEvents::VCA_BALANCE_CHANGED, slot);
    return slot;
}

void BalanceListener::Unregister(std::shared_ptr<BalanceListener>& slot, const std::shared_ptr<BalanceListener>& listener)
{
    if (!listener)
        return;
    EventBus::Instance().RemoveListener(CommonEvents::VCA_BALANCE_CHANGED, listener);
    if (slot == listener)
        slot.reset();
}

void BalanceListener::OnEvent(std::int32_t eventId, const Parlora::Events::EventData& data)
{
    if (eventId != CommonEvents::VCA_BALANCE_CHANGED)
        return;
    const auto* change = data.As<Parlora::VirtualCurrency::VcaBalanceChangeEvent>();
    if (!change)
        return;
    // The lambda captures copies instead of this, so the posted call still works if the listener
    // is dropped; the QPointer skips show once the owner is destroyed.
    Utils::CommonUtils::RunOnMainThreadAsync([owner = m_owner, show = m_show, balance = change->Balance] {
        if (owner)
            show(balance);
    });
}

} // namespace Veltrix::UI
