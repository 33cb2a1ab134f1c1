#pragma once

#include "economy/VirtualCurrency/VirtualCurrencyPackReward.h"

namespace Veltrix::Mimblet::Currency {

// A food pack to credit: the currency's pack reward, in the food account's currency.
struct FoodPackReward : Parlora::VirtualCurrency::VirtualCurrencyPackReward {
    using VirtualCurrencyPackReward::VirtualCurrencyPackReward;
};

} // namespace Veltrix::Mimblet::Currency
