#pragma once

#include "economy/VirtualCurrency/VirtualCurrencyPackReward.h"

#include <cstdint>
#include <string>

namespace Veltrix::Parlora::VirtualCurrency {

// Currency earned from an offer or a watched video clip. A currency may derive from it
// to act once the amount is credited.
class VirtualCurrencyOfferReward {
public:
    VirtualCurrencyOfferReward(std::string offerProviderId, std::int32_t amount, bool isVideoClip,
                               bool showRewardBubble = false, std::string appIcon = {})
        : OfferProviderId(std::move(offerProviderId)), Amount(amount), IsVideoClip(isVideoClip),
          ShowRewardBubble(showRewardBubble), AppIcon(std::move(appIcon))
    {
    }
    virtual ~VirtualCurrencyOfferReward() = default;

    // Called after the amount was credited (and stored).
    virtual void Fulfilled() {}

    // "VirtualCurrencyOfferReward [offerProviderId=..., amount=...]".
    std::string ToString() const;

    std::string OfferProviderId;
    std::int32_t Amount = 0;
    bool IsVideoClip = false;
    bool ShowRewardBubble = false;
    // Address of the offering app's icon for the bubble; empty for none.
    std::string AppIcon;
    std::string TransactionType = DefaultTransactionType();
};

} // namespace Veltrix::Parlora::VirtualCurrency
