#pragma once

#include "economy/VirtualCurrency/VirtualCurrencyPackReward.h"

#include <optional>
#include <string>

namespace Veltrix::Parlora::VirtualCurrency {

// A pack to take back (the user undid what earned it).
struct VirtualCurrencyPackSeizure {
    // A null pack is an ArgumentNullException "virtualCurrencyPack must not be null".
    explicit VirtualCurrencyPackSeizure(VirtualCurrencyPackPtr pack, std::optional<std::string> receiptData = std::nullopt,
                                        std::optional<std::string> purchaseData = std::nullopt);

    VirtualCurrencyPackPtr Pack;
    std::optional<std::string> ReceiptData;
    std::optional<std::string> PurchaseData;
    std::string TransactionType = DefaultTransactionType();

    // "VirtualCurrencyPackSeizure [virtualCurrencyPack=..., receiptData=..., purchaseData=...]".
    std::string ToString() const;
};

} // namespace Veltrix::Parlora::VirtualCurrency
