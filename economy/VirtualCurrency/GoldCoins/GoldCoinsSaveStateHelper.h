#pragma once

#include "economy/VirtualCurrency/VcaSaveStateHelper.h"

namespace Veltrix::Parlora::VirtualCurrency {

// The gold-coin currency's save-state helper. It stores and uploads as every currency
// does, under keys of its own, so that gold coins and the food currency (under the shared
// keys) can run in one process without overwriting each other's account.
class GoldCoinsSaveStateHelper final : public VcaSaveStateHelper {
public:
    static constexpr std::string_view AccountKey = "goldCoinsAccount";
    static constexpr std::string_view StockKey = "goldCoinsStock";

    GoldCoinsSaveStateHelper() : VcaSaveStateHelper(Keys{AccountKey, StockKey}) {}
};

} // namespace Veltrix::Parlora::VirtualCurrency
