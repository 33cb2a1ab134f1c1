/*
 * Defines the free food packs. Each one is a lazily created, shared const pack built by a macro
 * from its type and id. Values lists the packs that grid ids can match. ValueFromId resolves a
 * grid id: clip ids get a new pack on each call, and any other id is looked up in Values, which
 * leaves FirstInstall out.
 */
#include "game/Currency/FoodPack.h"

namespace Veltrix::Mimblet::Currency {

namespace {

using Parlora::VirtualCurrency::VirtualCurrencyPack;
using Type = Parlora::VirtualCurrency::VirtualCurrencyPackType;

FoodPack::PackPtr FreePack(Type type, const std::string& id)
{
    return std::make_shared<const VirtualCurrencyPack>(type, id, true);
}

bool IsClipId(const std::string& id)
{
    // The check is case-sensitive, so "Clips5" matches and "clips5" does not.
    return id == "VungleClips" || id.starts_with("Clips");
}

} // namespace

// Name serves as both the function name and the Type enumerator, so each pack needs a pack type of
// the same name. The static is created on the first call.
#define FOOD_PACK(Name, id)                                                                                            \
    const FoodPack::PackPtr& FoodPack::Name()                                                                          \
    {                                                                                                                  \
        static const PackPtr pack = FreePack(Type::Name, id);                                                          \
        return pack;                                                                                                   \
    }

FOOD_PACK(FirstInstall, "firstInstallPack")
FOOD_PACK(Daily, "daily")
FOOD_PACK(Push, "push")
FOOD_PACK(FacebookLike, "fbLike")
FOOD_PACK(TwitterFollow, "twitterFollow")
FOOD_PACK(YoutubeSubscribe, "youtubeSubscribe")
FOOD_PACK(SubscribeToNewsletter, "newsletter")
FOOD_PACK(SubscribeToPush, "pushRegister")

#undef FOOD_PACK

const std::vector<FoodPack::PackPtr>& FoodPack::Values()
{
    static const std::vector<PackPtr> values{Daily(),           Push(),
                                             FacebookLike(),    TwitterFollow(),
                                             YoutubeSubscribe(), SubscribeToNewsletter(),
                                             SubscribeToPush()};
    return values;
}

FoodPack::PackPtr FoodPack::ValueFromId(const std::string& id)
{
    // Each call makes a new pack, so two lookups of the same clip id give different pointers;
    // compare them by Id, not by pointer.
    if (IsClipId(id))
        return FreePack(Type::Clip, id);
    for (const auto& pack : Values()) {
        if (pack->Id() == id)
            return pack;
    }
    // "firstInstallPack" lands here because FirstInstall is not in Values.
    return nullptr;
}

} // namespace Veltrix::Mimblet::Currency
