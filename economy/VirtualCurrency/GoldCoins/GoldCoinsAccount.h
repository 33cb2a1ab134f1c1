#pragma once

#include "economy/VirtualCurrency/VcaAccount.h"

#include <cstdint>
#include <string_view>

namespace Veltrix::Parlora::VirtualCurrency {

// The gold-coin account: a currency account named "GoldCoinsAccount", which never holds
// the Twitter-follow reward from its own constructors.
class GoldCoinsAccount : public VcaAccount {
public:
    static constexpr std::string_view DISPLAY_NAME = "GoldCoinsAccount";

    // Not online, no display name: what the JSON reader starts from.
    GoldCoinsAccount() = default;
    explicit GoldCoinsAccount(bool onlineAccount) : VcaAccount(onlineAccount) { SetDisplayName(std::string(DISPLAY_NAME)); }
    GoldCoinsAccount(bool onlineAccount, std::int32_t balance, std::int32_t totalPurchased, bool facebookLikeRewarded,
                     bool newsletterRewarded, bool pushRewarded, bool youtubeSubscribeRewarded)
        : VcaAccount(onlineAccount, balance, totalPurchased, facebookLikeRewarded, newsletterRewarded, pushRewarded, false,
                     youtubeSubscribeRewarded)
    {
        SetDisplayName(std::string(DISPLAY_NAME));
    }
    explicit GoldCoinsAccount(const VcaAccount& other) : VcaAccount(other) { SetDisplayName(std::string(DISPLAY_NAME)); }
};

} // namespace Veltrix::Parlora::VirtualCurrency
