#include "economy/VirtualCurrency/VirtualCurrencyBuyItem.h"

namespace Veltrix::Parlora::VirtualCurrency {

namespace {

std::string Text(const std::optional<std::string>& value)
{
    return value.value_or("null");
}

} // namespace

std::string VirtualCurrencyBuyItem::ToString() const
{
    return DisplayName + " [price=" + Text(Price) + ", amount=" + (Amount ? std::to_string(*Amount) : "null")
        + ", pack=" + (Pack ? Pack->ToString() : "null") + ", clickUrl=" + Text(ClickUrl) + ", payload=" + Text(Payload)
        + ", amountText=" + Text(AmountText) + "]";
}

} // namespace Veltrix::Parlora::VirtualCurrency
