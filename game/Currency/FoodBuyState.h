#pragma once

#include "economy/VirtualCurrency/VirtualCurrencyBuyState.h"

namespace Veltrix::Mimblet::Currency {

// The food offers: the grid's entries are read as food packs; only a video-clip pack with
// a positive amount in the grid is offered, free ("0"). UI thread.
class FoodBuyState final : public Parlora::VirtualCurrency::VirtualCurrencyBuyState {
public:
    explicit FoodBuyState(Parlora::VirtualCurrency::VirtualCurrencyPurchaseHelper& purchaseHelper)
        : VirtualCurrencyBuyState(purchaseHelper)
    {
    }

protected:
    Parlora::VirtualCurrency::VirtualCurrencyPackPtr GetPack(const Parlora::VirtualCurrency::IapPack& entry) override;
    std::optional<Parlora::VirtualCurrency::VirtualCurrencyBuyItem> GetBuyItem(
        const Parlora::VirtualCurrency::VirtualCurrencyPackPtr& pack,
        const Parlora::VirtualCurrency::IapPack& entry) override;
};

} // namespace Veltrix::Mimblet::Currency
