/*
 * Binds the base purchase helper to the food currency type and puts the food packs into its reward
 * slots. Instance couples it to the process-wide food manager and pack manager.
 * RewardFirstInstallPack guards the first-install grant with a flag stored in isolated storage.
 */
#include "game/Currency/FoodPurchaseHelper.h"

#include "economy/VirtualCurrency/IapPackManager.h"
#include "game/Currency/FoodManager.h"
#include "game/Currency/FoodPack.h"
#include "game/Currency/FoodPackReward.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

namespace Veltrix::Mimblet::Currency {

FoodPurchaseHelper::FoodPurchaseHelper(FoodManager* foodManager,
                                       Parlora::VirtualCurrency::IapPackManager* iapPackManager)
    : VirtualCurrencyPurchaseHelper(Core::AppConfiguration::VirtualCurrencyType(), foodManager, iapPackManager)
{
    // The slots are filled in the constructor, so every caller of Instance sees them set before
    // any reward check.
    SetDailyPack(FoodPack::Daily());
    SetPushPack(FoodPack::Push());
    SetFacebookLikePack(FoodPack::FacebookLike());
    SetPushNotificationPack(FoodPack::SubscribeToPush());
    SetNewsletterSubscriptionPack(FoodPack::SubscribeToNewsletter());
    SetTwitterFollowPack(FoodPack::TwitterFollow());
    SetYoutubeSubscriptionPack(FoodPack::YoutubeSubscribe());
}

FoodPurchaseHelper& FoodPurchaseHelper::Instance()
{
    static FoodPurchaseHelper instance(&FoodManager::Instance(), &Parlora::VirtualCurrency::IapPackManager::Instance());
    return instance;
}

bool FoodPurchaseHelper::RewardFirstInstallPack()
{
    // An install that has never stored the key reads it as false.
    WinUtils::Storage::IsolatedStorageProperty<bool> rewarded(FirstInstallRewardedKey, false);
    // Not ready, the reward would only wait in memory: the flag must not be stored for it.
    if (rewarded.Value() || !IsReady())
        return false;
    if (!RewardPack(FoodPackReward(FoodPack::FirstInstall(), std::nullopt, std::nullopt, std::nullopt, ShouldShowBubble())))
        return false;
    // The flag is written only after RewardPack succeeds, so a refused grant is tried again on the
    // next call.
    rewarded.SetValue(true);
    return true;
}

} // namespace Veltrix::Mimblet::Currency
