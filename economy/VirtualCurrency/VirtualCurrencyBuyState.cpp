/*
 * Collects one offer per grid pack through the currency's GetPack and GetBuyItem, and moves free
 * offers ahead.
 */
#include "economy/VirtualCurrency/VirtualCurrencyBuyState.h"

#include "economy/VirtualCurrency/VirtualCurrencyPurchaseHelper.h"

#include <algorithm>

namespace Veltrix::Parlora::VirtualCurrency {

std::vector<VirtualCurrencyBuyItem> VirtualCurrencyBuyState::PrepareBuyItems(std::string_view)
{
    items.clear();
    for (const IapPack& entry : purchaseHelper.PackList()) {
        if (auto item = GetBuyItem(GetPack(entry), entry))
            items.push_back(std::move(*item));
    }
    // The partition is stable, so grid order holds within each group. An offer with a null pack
    // counts as not free.
    std::stable_partition(items.begin(), items.end(),
                          [](const VirtualCurrencyBuyItem& item) { return item.Pack && item.Pack->IsFree(); });
    return items;
}

} // namespace Veltrix::Parlora::VirtualCurrency
