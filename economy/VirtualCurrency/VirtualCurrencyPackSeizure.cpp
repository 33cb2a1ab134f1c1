/*
 * Builds pack seizures, rejecting a null pack, and formats them with the text form shared with
 * rewards.
 */
#include "economy/VirtualCurrency/VirtualCurrencyPackSeizure.h"

namespace Veltrix::Parlora::VirtualCurrency {

VirtualCurrencyPackSeizure::VirtualCurrencyPackSeizure(VirtualCurrencyPackPtr pack, std::optional<std::string> receiptData,
                                                       std::optional<std::string> purchaseData)
    : Pack(std::move(pack)), ReceiptData(std::move(receiptData)), PurchaseData(std::move(purchaseData))
{
    // This is the same check rewards use, so Describe can dereference the pack.
    Detail::RequirePack(Pack);
}

std::string VirtualCurrencyPackSeizure::ToString() const
{
    return Detail::Describe("VirtualCurrencyPackSeizure", Pack, ReceiptData, PurchaseData);
}

} // namespace Veltrix::Parlora::VirtualCurrency
