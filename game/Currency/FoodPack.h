#pragma once

#include "economy/VirtualCurrency/VirtualCurrencyPackReward.h"

#include <string>
#include <vector>

namespace Veltrix::Mimblet::Currency {

// The food packs, every one free. The amounts come from the grid's pack list under each
// pack's id.
class FoodPack {
public:
    FoodPack() = delete;

    using PackPtr = Parlora::VirtualCurrency::VirtualCurrencyPackPtr;

    static const PackPtr& FirstInstall();
    static const PackPtr& Daily();
    static const PackPtr& Push();
    static const PackPtr& FacebookLike();
    static const PackPtr& TwitterFollow();
    static const PackPtr& YoutubeSubscribe();
    static const PackPtr& SubscribeToNewsletter();
    static const PackPtr& SubscribeToPush();

    // Every pack above except FirstInstall, in that order.
    static const std::vector<PackPtr>& Values();
    // "VungleClips" or an id starting with "Clips": a new free clip pack of that id; else
    // the listed pack with exactly that id; null for none (FirstInstall included).
    static PackPtr ValueFromId(const std::string& id);
};

} // namespace Veltrix::Mimblet::Currency
