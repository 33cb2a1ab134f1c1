#pragma once

#include "economy/VirtualCurrency/VirtualCurrencyPurchaseHelper.h"

namespace Veltrix::Parlora::VirtualCurrency {

class GoldCoinsManager;

// The reward logic of gold coins: the gold-coin packs in the reward slots, "coins" as the
// item name in the grid's packs, and the reward bubble shown. UI thread.
class GoldCoinsPurchaseHelper final : public VirtualCurrencyPurchaseHelper {
public:
    // Gold coins count their daily period apart from the food currency's.
    static constexpr const char* GoldCoinsLastDailyRewardKey = "lastDailyGoldCoinsRewardUtcTicks";

    GoldCoinsPurchaseHelper(GoldCoinsManager* goldCoinsManager, VirtualCurrency::IapPackManager* iapPackManager);

    // The process-wide helper over the process-wide gold-coin and pack managers, created
    // on first use.
    static GoldCoinsPurchaseHelper& Instance();

protected:
    // The base handling; the event is never reported as handled.
    bool OnEventInternal(std::int32_t eventId, const Events::EventData& data) override;
    bool ShouldShowBubble() const override { return true; }
};

} // namespace Veltrix::Parlora::VirtualCurrency
