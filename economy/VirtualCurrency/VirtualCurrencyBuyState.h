#pragma once

#include "economy/VirtualCurrency/IapPack.h"
#include "economy/VirtualCurrency/VirtualCurrencyBuyItem.h"

#include <optional>
#include <string_view>
#include <vector>

namespace Veltrix::Parlora::VirtualCurrency {

class BuyIapViewLogicBase;
class VirtualCurrencyPurchaseHelper;

// Turns the grid's packs into the offers of one currency's offers view. Each currency
// says which of its packs an entry of the grid's list is (GetPack) and what it offers
// for it (GetBuyItem). UI thread.
class VirtualCurrencyBuyState {
public:
    virtual ~VirtualCurrencyBuyState() = default;

    VirtualCurrencyPurchaseHelper& PurchaseHelper() const { return purchaseHelper; }
    // The view logic that shows this state's offers; set by that view logic.
    BuyIapViewLogicBase* BuyViewLogic() const { return buyViewLogic; }
    void SetBuyViewLogic(BuyIapViewLogicBase* value) { buyViewLogic = value; }

    // The offers for the grid's packs in the grid's order, free ones first. The caller id
    // does not change the result.
    std::vector<VirtualCurrencyBuyItem> PrepareBuyItems(std::string_view callerId = {});
    // The offers of the last PrepareBuyItems.
    const std::vector<VirtualCurrencyBuyItem>& Items() const { return items; }

protected:
    explicit VirtualCurrencyBuyState(VirtualCurrencyPurchaseHelper& purchaseHelper) : purchaseHelper(purchaseHelper) {}

    // This currency's pack for an entry of the grid's list; null for none.
    virtual VirtualCurrencyPackPtr GetPack(const IapPack& entry) = 0;
    // What the view offers for it (the pack may be null); none for nothing.
    virtual std::optional<VirtualCurrencyBuyItem> GetBuyItem(const VirtualCurrencyPackPtr& pack, const IapPack& entry) = 0;

private:
    VirtualCurrencyPurchaseHelper& purchaseHelper;
    BuyIapViewLogicBase* buyViewLogic = nullptr;
    std::vector<VirtualCurrencyBuyItem> items;
};

} // namespace Veltrix::Parlora::VirtualCurrency
