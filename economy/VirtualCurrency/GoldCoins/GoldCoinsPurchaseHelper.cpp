/*
 * Configures the shared purchase helper for gold coins: it uses the "coins" item name, the two
 * managers and the gold-coin daily key, and fills seven reward slots with gold-coin packs.
 * Instance builds one helper over the process-wide managers.
 */
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsPurchaseHelper.h"

#include "economy/VirtualCurrency/GoldCoins/GoldCoinsManager.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsPack.h"

namespace Veltrix::Parlora::VirtualCurrency {

GoldCoinsPurchaseHelper::GoldCoinsPurchaseHelper(GoldCoinsManager* goldCoinsManager,
                                                 VirtualCurrency::IapPackManager* iapPackManager)
    : VirtualCurrencyPurchaseHelper(GoldCoinsManager::GRID_JSON_CURRENCY_KEY, goldCoinsManager, iapPackManager,
                                    GoldCoinsLastDailyRewardKey)
{
    // Offer, Clip, OfferWall and WheelOfFortune are given no slot here.
    SetDailyPack(GoldCoinsPack::Daily());
    SetPushPack(GoldCoinsPack::Push());
    SetFacebookLikePack(GoldCoinsPack::FacebookLike());
    SetTwitterFollowPack(GoldCoinsPack::TwitterFollow());
    SetYoutubeSubscriptionPack(GoldCoinsPack::YoutubeSubscribe());
    SetNewsletterSubscriptionPack(GoldCoinsPack::SubscribeToNewsletter());
    SetPushNotificationPack(GoldCoinsPack::SubscribeToPush());
}

GoldCoinsPurchaseHelper& GoldCoinsPurchaseHelper::Instance()
{
    // Both managers' statics finish construction before this one, so they are destroyed after it
    // and the stored pointers stay valid for the helper's whole life.
    static GoldCoinsPurchaseHelper instance(&GoldCoinsManager::Instance(), &VirtualCurrency::IapPackManager::Instance());
    return instance;
}

bool GoldCoinsPurchaseHelper::OnEventInternal(std::int32_t eventId, const Events::EventData& data)
{
    VirtualCurrencyPurchaseHelper::OnEventInternal(eventId, data);
    return false;
}

} // namespace Veltrix::Parlora::VirtualCurrency
