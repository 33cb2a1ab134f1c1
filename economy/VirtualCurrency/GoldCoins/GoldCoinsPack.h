#pragma once

#include "economy/VirtualCurrency/VirtualCurrencyPackReward.h"

#include <string>
#include <vector>

namespace Veltrix::Parlora::VirtualCurrency {

// The gold-coin packs: every one free, none an offer. The amounts come from the grid's
// pack list under each pack's id.
class GoldCoinsPack {
public:
    GoldCoinsPack() = delete;

    static const VirtualCurrencyPackPtr& Daily();
    static const VirtualCurrencyPackPtr& Push();
    static const VirtualCurrencyPackPtr& DailyReminder();
    static const VirtualCurrencyPackPtr& FacebookLike();
    static const VirtualCurrencyPackPtr& TwitterFollow();
    static const VirtualCurrencyPackPtr& YoutubeSubscribe();
    static const VirtualCurrencyPackPtr& SubscribeToNewsletter();
    static const VirtualCurrencyPackPtr& SubscribeToPush();
    static const VirtualCurrencyPackPtr& Offer();
    static const VirtualCurrencyPackPtr& Clip();
    static const VirtualCurrencyPackPtr& OfferWall();
    static const VirtualCurrencyPackPtr& WheelOfFortune();

    // All of the above, in that order.
    static const std::vector<VirtualCurrencyPackPtr>& Values();
    // The pack whose id is exactly id (case matters); null for none.
    static VirtualCurrencyPackPtr ValueFromId(const std::string& id);
};

} // namespace Veltrix::Parlora::VirtualCurrency
