#pragma once

#include "economy/VirtualCurrency/VirtualCurrencyBuyState.h"

namespace Veltrix::Parlora::VirtualCurrency {

// The gold-coin offers: the grid's entries are read as gold-coin packs, none of which is
// sold, so the list is always empty (gold coins are earned through rewards).
class GoldCoinsBuyState final : public VirtualCurrencyBuyState {
public:
    explicit GoldCoinsBuyState(VirtualCurrencyPurchaseHelper& purchaseHelper) : VirtualCurrencyBuyState(purchaseHelper) {}

protected:
    VirtualCurrencyPackPtr GetPack(const IapPack& entry) override;
    std::optional<VirtualCurrencyBuyItem> GetBuyItem(const VirtualCurrencyPackPtr&, const IapPack&) override
    {
        return std::nullopt;
    }
};

} // namespace Veltrix::Parlora::VirtualCurrency
