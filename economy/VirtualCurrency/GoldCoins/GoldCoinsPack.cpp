/*
 * Defines each gold-coin pack as a shared, immutable pack that is built on first use and lives for
 * the whole process. Values lists the packs in declaration order, and ValueFromId searches that
 * list.
 */
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsPack.h"

#include <algorithm>

namespace Veltrix::Parlora::VirtualCurrency {

namespace {

using Type = VirtualCurrencyPackType;

VirtualCurrencyPackPtr FreePack(Type type, const char* id)
{
    // The pack is const, so no holder of the shared pointer can change its type or id.
    return std::make_shared<const VirtualCurrencyPack>(type, id, true);
}

} // namespace

// Each expansion defines one accessor with its own static, so every call returns a reference to
// the same pointer. The id string is what ValueFromId compares against.
#define GOLD_COINS_PACK(Name, id)                                                                                      \
    const VirtualCurrencyPackPtr& GoldCoinsPack::Name()                                                                 \
    {                                                                                                                  \
        static const VirtualCurrencyPackPtr pack = FreePack(Type::Name, id);                                           \
        return pack;                                                                                                   \
    }

GOLD_COINS_PACK(Daily, "daily")
GOLD_COINS_PACK(Push, "push")
GOLD_COINS_PACK(DailyReminder, "dailyReminder")
GOLD_COINS_PACK(FacebookLike, "fbLike")
GOLD_COINS_PACK(TwitterFollow, "twitterFollow")
GOLD_COINS_PACK(YoutubeSubscribe, "youtubeSubscribe")
GOLD_COINS_PACK(SubscribeToNewsletter, "newsletter")
GOLD_COINS_PACK(SubscribeToPush, "pushRegister")
GOLD_COINS_PACK(Offer, "_offer")
GOLD_COINS_PACK(Clip, "_clip")
GOLD_COINS_PACK(OfferWall, "freegoldcoins")
GOLD_COINS_PACK(WheelOfFortune, "wheelOfFortune")

#undef GOLD_COINS_PACK

const std::vector<VirtualCurrencyPackPtr>& GoldCoinsPack::Values()
{
    // Each entry is the very pointer its accessor returns. A new pack needs both a macro line and
    // an entry here, or ValueFromId will not find it.
    static const std::vector<VirtualCurrencyPackPtr> values = {
        Daily(),         Push(),  DailyReminder(), FacebookLike(), TwitterFollow(),  YoutubeSubscribe(),
        SubscribeToNewsletter(), SubscribeToPush(), Offer(), Clip(), OfferWall(), WheelOfFortune(),
    };
    return values;
}

VirtualCurrencyPackPtr GoldCoinsPack::ValueFromId(const std::string& id)
{
    const auto& values = Values();
    // This is a linear search with exact comparison over the twelve packs: for example, "fbLike"
    // gives FacebookLike() and "FbLike" gives null.
    const auto it = std::ranges::find_if(values, [&](const VirtualCurrencyPackPtr& pack) { return pack->Id() == id; });
    return it == values.end() ? nullptr : *it;
}

} // namespace Veltrix::Parlora::VirtualCurrency
