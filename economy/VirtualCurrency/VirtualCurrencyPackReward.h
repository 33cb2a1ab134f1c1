#pragma once

#include "economy/VirtualCurrency/VirtualCurrencyPack.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Parlora::VirtualCurrency {

using VirtualCurrencyPackPtr = std::shared_ptr<const VirtualCurrencyPack>;

// The currency type of a reward record unless its creator says otherwise: the app's
// configured currency ("undefined-currency" when none is configured).
std::string DefaultTransactionType();

namespace Detail {
// Shared by the reward and the seizure: the pack check and the text form.
void RequirePack(const VirtualCurrencyPackPtr& pack);
std::string Describe(std::string_view kind, const VirtualCurrencyPackPtr& pack, const std::optional<std::string>& receiptData,
                     const std::optional<std::string>& purchaseData);
} // namespace Detail

// A pack to credit.
struct VirtualCurrencyPackReward {
    // A null pack is an ArgumentNullException "virtualCurrencyPack must not be null".
    explicit VirtualCurrencyPackReward(VirtualCurrencyPackPtr pack, std::optional<std::string> receiptData = std::nullopt,
                                       std::optional<std::string> purchaseData = std::nullopt,
                                       std::optional<std::string> bonusId = std::nullopt, bool showRewardBubble = false);

    VirtualCurrencyPackPtr Pack;
    std::optional<std::string> ReceiptData;
    std::optional<std::string> PurchaseData;
    // Selects the grid's "<pack id>-<bonus id>" entry for the amount.
    std::optional<std::string> BonusId;
    bool ShowRewardBubble = false;
    std::string TransactionType = DefaultTransactionType();

    // "VirtualCurrencyPackReward [virtualCurrencyPack=..., receiptData=..., purchaseData=...]".
    std::string ToString() const;
};

} // namespace Veltrix::Parlora::VirtualCurrency
