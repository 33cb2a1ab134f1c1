/*
 * Matches a grid pack entry to the gold-coin pack with exactly the same id, or null when none
 * matches.
 */
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsBuyState.h"

#include "economy/VirtualCurrency/GoldCoins/GoldCoinsPack.h"

namespace Veltrix::Parlora::VirtualCurrency {

VirtualCurrencyPackPtr GoldCoinsBuyState::GetPack(const IapPack& entry)
{
    return GoldCoinsPack::ValueFromId(entry.Id);
}

} // namespace Veltrix::Parlora::VirtualCurrency
