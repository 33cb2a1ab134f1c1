/*
 * Lists the purposes of packs with fixed numeric values. The pack text form indexes its name table
 * by these values, so that table must follow any change here.
 */
#pragma once

#include <cstdint>

namespace Veltrix::Parlora::VirtualCurrency {

// What a currency pack is for.
enum class VirtualCurrencyPackType : std::int32_t {
    FirstInstall = 0,
    Daily = 1,
    Push = 2,
    DailyReminder = 3,
    FacebookLike = 4,
    TwitterFollow = 5,
    YoutubeSubscribe = 6,
    SubscribeToNewsletter = 7,
    SubscribeToPush = 8,
    Offer = 9,
    Clip = 10,
    OfferWall = 11,
    WheelOfFortune = 12,
    Unlock = 13,
    Infinity = 14,
};

} // namespace Veltrix::Parlora::VirtualCurrency
