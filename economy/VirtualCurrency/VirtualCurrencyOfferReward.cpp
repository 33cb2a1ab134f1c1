/*
 * Formats an offer reward for logs, showing only its provider id and amount.
 */
#include "economy/VirtualCurrency/VirtualCurrencyOfferReward.h"

namespace Veltrix::Parlora::VirtualCurrency {

std::string VirtualCurrencyOfferReward::ToString() const
{
    return "VirtualCurrencyOfferReward [offerProviderId=" + OfferProviderId + ", amount=" + std::to_string(Amount) + "]";
}

} // namespace Veltrix::Parlora::VirtualCurrency
