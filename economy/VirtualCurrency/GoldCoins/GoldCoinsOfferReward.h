#pragma once

#include "economy/VirtualCurrency/VirtualCurrencyOfferReward.h"
#include "economy/VirtualCurrency/VirtualCurrencyPackReward.h"
#include "economy/VirtualCurrency/VirtualCurrencyPackSeizure.h"

namespace Veltrix::Parlora::VirtualCurrency {

// Gold coins reward and take back packs and offers as every currency does.
using GoldCoinsPackReward = VirtualCurrencyPackReward;
using GoldCoinsPackSeizure = VirtualCurrencyPackSeizure;

class GoldCoinsOfferReward : public VirtualCurrencyOfferReward {
public:
    using VirtualCurrencyOfferReward::VirtualCurrencyOfferReward;
};

} // namespace Veltrix::Parlora::VirtualCurrency
