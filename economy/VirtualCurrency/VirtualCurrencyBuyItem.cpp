/*
 * Formats an offer for logs, printing "null" for each absent field and the pack through its own
 * ToString.
 */
#include "economy/VirtualCurrency/VirtualCurrencyBuyItem.h"

namespace Veltrix::Parlora::VirtualCurrency {

std::string VirtualCurrencyBuyItem::ToString() const
{
    return DisplayName + " [price=" + Price.value_or("null") + ", amount=" + (Amount ? std::to_string(*Amount) : "null")
        + ", pack=" + (Pack ? Pack->ToString() : "null") + ", clickUrl=" + ClickUrl.value_or("null") + ", payload=" + Payload.value_or("null")
        + ", amountText=" + AmountText.value_or("null") + "]";
}

} // namespace Veltrix::Parlora::VirtualCurrency
