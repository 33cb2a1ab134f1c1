/*
 * Drives one currency's offers screen. On show it pushes the balance and rebuilds the offer list,
 * then subscribes a weak forwarder to the event bus, so balance changes refresh the header until
 * hide or destruction. The control and the purchase helper are referenced, not owned.
 */
#include "economy/VirtualCurrency/BuyIapViewLogicBase.h"

#include "economy/VirtualCurrency/VcaManager.h"
#include "economy/VirtualCurrency/VirtualCurrencyBuyState.h"
#include "economy/VirtualCurrency/VirtualCurrencyPurchaseHelper.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"

namespace Veltrix::Parlora::VirtualCurrency {

using Events::CommonEvents;

namespace {

// One list drives both subscribing and unsubscribing, so the two loops stay in step; OnEvent acts
// only on the balance event.
constexpr std::int32_t ListenedEvents[] = {
    CommonEvents::VCA_BALANCE_CHANGED,
    CommonEvents::ReturnedFromSettings,
    CommonEvents::MAIN_ACTIVITY_ON_RESUME,
    CommonEvents::MAIN_ACTIVITY_ON_PAUSE_UNDER_SOFT_PAUSE,
};

// Holds the logic weakly, so that the bus keeps neither the logic nor its control alive.
class WeakListener final : public Events::IEventListener {
public:
    explicit WeakListener(std::weak_ptr<Events::IEventListener> target) : target(std::move(target)) {}

    void OnEvent(std::int32_t eventId, const Events::EventData& data) override
    {
        // Once the logic has been destroyed, lock yields null and the event is dropped.
        if (const auto listener = target.lock())
            listener->OnEvent(eventId, data);
    }

private:
    std::weak_ptr<Events::IEventListener> target;
};

} // namespace

BuyIapViewLogicBase::BuyIapViewLogicBase(Iap::IBuyIapControl& control, std::unique_ptr<VirtualCurrencyBuyState> buyState,
                                         VirtualCurrencyPurchaseHelper& purchaseHelper)
    : control(control), buyState(std::move(buyState)), purchaseHelper(purchaseHelper),
      eventBus(Events::EventBus::Instance())
{
    this->buyState->SetBuyViewLogic(this);
}

BuyIapViewLogicBase::~BuyIapViewLogicBase() { Unsubscribe(); }

void BuyIapViewLogicBase::OnShow()
{
    UpdateBalance();
    UpdateItems();
    // A second OnShow without OnHide refreshes the screen but does not subscribe twice.
    if (busListener)
        return;
    // shared_from_this needs the logic to be held by a shared_ptr when it is shown; otherwise it
    // throws std::bad_weak_ptr.
    busListener = std::make_shared<WeakListener>(std::weak_ptr<Events::IEventListener>(shared_from_this()));
    for (const std::int32_t eventId : ListenedEvents)
        eventBus.AddListener(eventId, busListener);
}

void BuyIapViewLogicBase::OnHide() { Unsubscribe(); }

void BuyIapViewLogicBase::Unsubscribe()
{
    if (!busListener)
        return;
    for (const std::int32_t eventId : ListenedEvents)
        eventBus.RemoveListener(eventId, busListener);
    // Resetting marks the logic unsubscribed, so a later OnShow subscribes again and the
    // destructor's call does nothing.
    busListener.reset();
}

void BuyIapViewLogicBase::OnEvent(std::int32_t eventId, const Events::EventData&)
{
    if (eventId == CommonEvents::VCA_BALANCE_CHANGED)
        UpdateBalance();
}

void BuyIapViewLogicBase::UpdateItems()
{
    const auto items = buyState->PrepareBuyItems(control.CallerId());
    control.ClearButtonPanel();
    control.SetShowNoItemsMessage(items.empty());
}

void BuyIapViewLogicBase::UpdateBalance()
{
    control.UpdateBalance(purchaseHelper.VcaManager().Balance());
}

} // namespace Veltrix::Parlora::VirtualCurrency
