#pragma once

#include "economy/VirtualCurrency/VirtualCurrencyPurchaseHelper.h"

namespace Veltrix::Mimblet::Currency {

class FoodManager;

// The reward logic of food: the food packs in the reward slots, the food currency's name
// as the item name in the grid's packs, and the reward bubble shown. UI thread.
class FoodPurchaseHelper final : public Parlora::VirtualCurrency::VirtualCurrencyPurchaseHelper {
public:
    // Local setting: the first-install pack was granted on this install.
    static constexpr const char* FirstInstallRewardedKey = "FirstInstallFoodPackRewarded";

    FoodPurchaseHelper(FoodManager* foodManager, Parlora::VirtualCurrency::IapPackManager* iapPackManager);

    // The process-wide helper over the process-wide food and pack managers, created on
    // first use.
    static FoodPurchaseHelper& Instance();

    // Grants the first-install pack once per install. The food is stored before the flag
    // that marks the pack granted: a crash between the two writes grants it again at the
    // next grid rather than never. False when it was granted before, when the reward
    // logic is not ready yet (the next grid tries again) or the grant was refused.
    bool RewardFirstInstallPack();

protected:
    bool ShouldShowBubble() const override { return true; }
};

} // namespace Veltrix::Mimblet::Currency
