/*
 * Every constructor runs the matching base account constructor and then sets the display name to
 * "FoodAccount". Any account built through this class carries that name, including one copied from
 * a plain VcaAccount.
 */
#pragma once

#include "economy/VirtualCurrency/VcaAccount.h"

#include <cstdint>
#include <string_view>

namespace Veltrix::Mimblet::Currency {

// The food account: a currency account named "FoodAccount".
class FoodAccount : public Parlora::VirtualCurrency::VcaAccount {
public:
    static constexpr std::string_view DISPLAY_NAME = "FoodAccount";

    // What an account read back from storage starts from.
    FoodAccount() { SetDisplayName(std::string(DISPLAY_NAME)); }
    explicit FoodAccount(bool onlineAccount) : VcaAccount(onlineAccount) { SetDisplayName(std::string(DISPLAY_NAME)); }
    FoodAccount(bool onlineAccount, std::int32_t balance, std::int32_t totalPurchased, bool facebookLikeRewarded,
                bool newsletterRewarded, bool pushRewarded, bool twitterFollowRewarded, bool youtubeSubscribeRewarded)
        : VcaAccount(onlineAccount, balance, totalPurchased, facebookLikeRewarded, newsletterRewarded, pushRewarded,
                     twitterFollowRewarded, youtubeSubscribeRewarded)
    {
        SetDisplayName(std::string(DISPLAY_NAME));
    }
    // The copy keeps the other account's balance and flags, but its display name is replaced.
    explicit FoodAccount(const VcaAccount& other) : VcaAccount(other) { SetDisplayName(std::string(DISPLAY_NAME)); }
};

} // namespace Veltrix::Mimblet::Currency
