/*
 * Provides the default transaction type, plus the pack check and text form shared by rewards and
 * seizures, and builds rewards with them.
 */
#include "economy/VirtualCurrency/VirtualCurrencyPackReward.h"

#include "platform/Core/AppConfiguration.h"
#include "platform/WinUtils/Utils/Assert.h"

namespace Veltrix::Parlora::VirtualCurrency {

namespace Detail {

std::string Describe(std::string_view kind, const VirtualCurrencyPackPtr& pack, const std::optional<std::string>& receiptData,
                     const std::optional<std::string>& purchaseData)
{
    // This dereferences the pack. The constructors' RequirePack check keeps it set for records
    // built through them. Absent receipt or purchase data prints as "null".
    return std::string(kind) + " [virtualCurrencyPack=" + pack->ToString() + ", receiptData=" + receiptData.value_or("null")
        + ", purchaseData=" + purchaseData.value_or("null") + "]";
}

void RequirePack(const VirtualCurrencyPackPtr& pack)
{
    WinUtils::Utils::Assert::NotNull(pack, "virtualCurrencyPack", "virtualCurrencyPack must not be null");
}

} // namespace Detail

std::string DefaultTransactionType()
{
    std::string type = Core::AppConfiguration::VirtualCurrencyType();
    // An empty configured type becomes "undefined-currency", so a record never carries an empty
    // type by default.
    return type.empty() ? "undefined-currency" : type;
}

VirtualCurrencyPackReward::VirtualCurrencyPackReward(VirtualCurrencyPackPtr pack, std::optional<std::string> receiptData,
                                                     std::optional<std::string> purchaseData,
                                                     std::optional<std::string> bonusId, bool showRewardBubble)
    : Pack(std::move(pack)), ReceiptData(std::move(receiptData)), PurchaseData(std::move(purchaseData)),
      BonusId(std::move(bonusId)), ShowRewardBubble(showRewardBubble)
{
    // The check runs after the members are set, so a null pack is rejected only as the constructor
    // ends.
    Detail::RequirePack(Pack);
}

std::string VirtualCurrencyPackReward::ToString() const
{
    return Detail::Describe("VirtualCurrencyPackReward", Pack, ReceiptData, PurchaseData);
}

} // namespace Veltrix::Parlora::VirtualCurrency
