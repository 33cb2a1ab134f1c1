#pragma once

#include "economy/VirtualCurrency/BuyIapViewLogicBase.h"

namespace Veltrix::Parlora::VirtualCurrency {

// The offers screen's logic for gold coins: the balance and, as gold coins are not sold,
// the no-items message.
class GoldCoinsBuyViewLogic final : public BuyIapViewLogicBase {
public:
    using BuyIapViewLogicBase::BuyIapViewLogicBase;
};

} // namespace Veltrix::Parlora::VirtualCurrency
