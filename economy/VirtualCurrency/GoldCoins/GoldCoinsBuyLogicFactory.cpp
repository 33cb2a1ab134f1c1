/*
 * Serves the gold-coin offers screen: the balance is read straight from the gold-coin manager, and
 * every view logic is built over the one purchase helper the factory was given.
 */
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsBuyLogicFactory.h"

#include "economy/VirtualCurrency/GoldCoins/GoldCoinsBuyState.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsBuyViewLogic.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsManager.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsPurchaseHelper.h"

namespace Veltrix::Parlora::VirtualCurrency {

std::int32_t GoldCoinsBuyLogicFactory::Balance() const
{
    return goldCoinsManager.Balance();
}

std::shared_ptr<Iap::IBuyIapViewLogic> GoldCoinsBuyLogicFactory::CreateBuyIapViewLogicInstance(Iap::IBuyIapControl& control)
{
    // Each call makes a new buy state, owned by the view logic, and both share the same helper.
    return std::make_shared<GoldCoinsBuyViewLogic>(control, std::make_unique<GoldCoinsBuyState>(purchaseHelper),
                                                   purchaseHelper);
}

} // namespace Veltrix::Parlora::VirtualCurrency
