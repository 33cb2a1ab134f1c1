/*
 * Supplies the two hooks of the base buy state. Each grid entry's id is read as a food pack. Only
 * clip packs whose configured amount is positive become buy items, and they are priced "0".
 */
#include "game/Currency/FoodBuyState.h"

#include "economy/VirtualCurrency/VirtualCurrencyPurchaseHelper.h"
#include "game/Currency/FoodPack.h"

namespace Veltrix::Mimblet::Currency {

using Parlora::VirtualCurrency::VirtualCurrencyBuyItem;
using Parlora::VirtualCurrency::VirtualCurrencyPackPtr;
using Parlora::VirtualCurrency::VirtualCurrencyPackType;

VirtualCurrencyPackPtr FoodBuyState::GetPack(const Parlora::VirtualCurrency::IapPack& entry)
{
    return FoodPack::ValueFromId(entry.Id);
}

std::optional<VirtualCurrencyBuyItem> FoodBuyState::GetBuyItem(const VirtualCurrencyPackPtr& pack,
                                                               const Parlora::VirtualCurrency::IapPack&)
{
    // An unknown id yields a null pack, so it is dropped here along with every non-clip pack.
    if (!pack || pack->PackType() != VirtualCurrencyPackType::Clip)
        return std::nullopt;
    const auto amount = PurchaseHelper().GetPackItemAmount(*pack);
    // A missing amount, or an amount of 0 or less, drops the entry.
    if (!amount || *amount <= 0)
        return std::nullopt;
    return VirtualCurrencyBuyItem("0", amount, pack, PurchaseHelper().GetPackItemAmountText(*pack));
}

} // namespace Veltrix::Mimblet::Currency
