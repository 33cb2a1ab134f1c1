#pragma once

#include "economy/Iap/IBuyIapControl.h"
#include "economy/Iap/IBuyIapViewLogic.h"
#include "platform/Parlora/Events/IEventListener.h"

#include <memory>

namespace Veltrix::Parlora::Events {
class EventBus;
}

namespace Veltrix::Parlora::VirtualCurrency {

class VirtualCurrencyBuyState;
class VirtualCurrencyPurchaseHelper;

// The offers screen's logic for one currency: shows the balance, fills the offer list
// from the buy state and follows balance changes while the screen is shown. Held by a
// shared pointer, which the screen (its control) owns; the event bus holds it only
// weakly, so a screen torn down without OnHide takes the subscription with it. UI thread.
class BuyIapViewLogicBase : public Iap::IBuyIapViewLogic,
                            public Events::IEventListener,
                            public std::enable_shared_from_this<BuyIapViewLogicBase> {
public:
    // Becomes the buy state's view logic. The control must outlive it.
    BuyIapViewLogicBase(Iap::IBuyIapControl& control, std::unique_ptr<VirtualCurrencyBuyState> buyState,
                        VirtualCurrencyPurchaseHelper& purchaseHelper);
    // Ends the bus subscription, when it is still on.
    ~BuyIapViewLogicBase() override;

    void Init() override {}
    void OnShow() override;
    void OnHide() override;
    boost::signals2::signal<void()>& CloseView() override { return closeView; }

    // A balance change updates the header; the other events it listens to change nothing.
    void OnEvent(std::int32_t eventId, const Events::EventData& data) override;

    VirtualCurrencyBuyState& BuyState() const { return *buyState; }
    VirtualCurrencyPurchaseHelper& PurchaseManager() const { return purchaseHelper; }

protected:
    // Rebuilds the list: empties the panel and shows the no-items message when there is
    // no offer.
    virtual void UpdateItems();
    Iap::IBuyIapControl& Control() const { return control; }

private:
    void UpdateBalance();
    void Unsubscribe();

    Iap::IBuyIapControl& control;
    std::unique_ptr<VirtualCurrencyBuyState> buyState;
    VirtualCurrencyPurchaseHelper& purchaseHelper;
    Events::EventBus& eventBus;
    // What the bus holds while the screen is shown: forwards to this logic while it lives.
    std::shared_ptr<Events::IEventListener> busListener;
    boost::signals2::signal<void()> closeView;
};

} // namespace Veltrix::Parlora::VirtualCurrency
