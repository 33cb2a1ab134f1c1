#pragma once

#include "economy/VirtualCurrency/VirtualCurrencyBuyItem.h"

#include <QCoro/QCoroTask>

namespace Veltrix::Parlora::VirtualCurrency {
class VirtualCurrencyPurchaseHelper;
}

namespace Veltrix::Mimblet::Currency {

class IFoodBuyView;

// One offer of the purchase control: what its button shows and what a press does. UI
// thread.
class FoodBuyItemLogic {
public:
    FoodBuyItemLogic(Parlora::VirtualCurrency::VirtualCurrencyBuyItem buyItem,
                     Parlora::VirtualCurrency::VirtualCurrencyPurchaseHelper& purchaseHelper);

    // With an amount text: a clip shows the localized "VideoWatchVideo" text (each
    // literal "\n" a line break) and no food amount; other offers their amount text.
    void Update(IFoodBuyView& view) const;
    // A clip without a connection: a dialog saying billing failed; nothing is credited.
    QCoro::Task<> Clicked();

    const Parlora::VirtualCurrency::VirtualCurrencyBuyItem& BuyItem() const { return buyItem; }

    // The button text of a clip offer.
    static std::string WatchVideoText();

private:
    bool IsClip() const;

    Parlora::VirtualCurrency::VirtualCurrencyBuyItem buyItem;
    // The helper of the buy view the item belongs to; the clip offer, the one item with this
    // logic, buys nothing through it.
    [[maybe_unused]] Parlora::VirtualCurrency::VirtualCurrencyPurchaseHelper& purchaseHelper;
};

} // namespace Veltrix::Mimblet::Currency
