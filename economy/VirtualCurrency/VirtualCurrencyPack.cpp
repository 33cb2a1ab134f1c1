/*
 * Gives a pack's text form for logs, "<id> (<type name>)".
 */
#include "economy/VirtualCurrency/VirtualCurrencyPack.h"

#include <array>
#include <string_view>

namespace Veltrix::Parlora::VirtualCurrency {

namespace {

std::string_view TypeName(VirtualCurrencyPackType type)
{
    // The array is indexed by the enum's numeric value, so its order must follow
    // VirtualCurrencyPackType. For example, value 4 gives "FacebookLike".
    static constexpr std::array<std::string_view, 15> names = {
        "FirstInstall", "Daily",     "Push",     "DailyReminder", "FacebookLike",   "TwitterFollow", "YoutubeSubscribe",
        "SubscribeToNewsletter",     "SubscribeToPush", "Offer",  "Clip",           "OfferWall",     "WheelOfFortune",
        "Unlock",       "Infinity",
    };
    const auto index = static_cast<std::size_t>(type);
    // Values outside the array print as "Unknown" instead of reading past its end.
    return index < names.size() ? names[index] : "Unknown";
}

} // namespace

std::string VirtualCurrencyPack::ToString() const
{
    return id + " (" + std::string(TypeName(packType)) + ")";
}

} // namespace Veltrix::Parlora::VirtualCurrency
