#pragma once

#include "economy/Iap/IBuyIapLogicFactory.h"

namespace Veltrix::Parlora::VirtualCurrency {

class GoldCoinsManager;
class GoldCoinsPurchaseHelper;

// Gives the offers screen the gold-coin logic. Both managers must outlive it. UI thread.
class GoldCoinsBuyLogicFactory final : public Iap::IBuyIapLogicFactory {
public:
    GoldCoinsBuyLogicFactory(GoldCoinsManager& goldCoinsManager, GoldCoinsPurchaseHelper& purchaseHelper)
        : goldCoinsManager(goldCoinsManager), purchaseHelper(purchaseHelper)
    {
    }

    std::int32_t Balance() const override;
    std::shared_ptr<Iap::IBuyIapViewLogic> CreateBuyIapViewLogicInstance(Iap::IBuyIapControl& control) override;

private:
    GoldCoinsManager& goldCoinsManager;
    GoldCoinsPurchaseHelper& purchaseHelper;
};

} // namespace Veltrix::Parlora::VirtualCurrency
