/*
 * Formats a pack item for logs and reads one from a JSON object through ParseProperty.
 */
#include "economy/VirtualCurrency/IapPackItem.h"

#include "platform/Utils/JsonExtensions.h"

namespace Veltrix::Parlora::VirtualCurrency {

using Veltrix::Utils::JsonExtensions;

std::string IapPackItem::ToString() const
{
    return "IapPackItem [name=" + Name + ", amount=" + std::to_string(Amount) + ", amountText=" + AmountText + "]";
}

void from_json(const nlohmann::json& json, IapPackItem& item)
{
    item.Name = JsonExtensions::ParseProperty<std::string>(json, "name");
    // Every field is assigned whatever ParseProperty returns, so values the item held before the
    // call are overwritten.
    item.Amount = JsonExtensions::ParseProperty<std::int32_t>(json, "amount");
    item.AmountText = JsonExtensions::ParseProperty<std::string>(json, "amountText");
}

} // namespace Veltrix::Parlora::VirtualCurrency
