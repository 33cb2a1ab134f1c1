#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Parlora::VirtualCurrency {

// The account of a virtual currency: its balance and the one-time reward flags. Stored as
// a JSON object with one member per property, named as the property ("Balance", ...).
// A value type; currencies that name their account differently (gold coins, food) set
// DisplayName in their own constructors.
class VcaAccount {
public:
    static constexpr std::string_view DISPLAY_NAME = "VcaAccount";

    // Empty account, as the JSON reader starts from.
    VcaAccount() = default;
    // Only the online flag; no display name.
    explicit VcaAccount(bool onlineAccount) : m_onlineAccount(onlineAccount) {}
    VcaAccount(bool onlineAccount, std::int32_t balance, std::int32_t totalPurchased, bool facebookLikeRewarded,
               bool newsletterRewarded, bool pushRewarded, bool twitterFollowRewarded, bool youtubeSubscribeRewarded);

    bool OnlineAccount() const { return m_onlineAccount; }
    void SetOnlineAccount(bool value) { m_onlineAccount = value; }
    const std::optional<std::string>& DisplayName() const { return m_displayName; }
    void SetDisplayName(std::optional<std::string> value) { m_displayName = std::move(value); }
    std::int32_t Balance() const { return m_balance; }
    void SetBalance(std::int32_t value) { m_balance = value; }
    std::int32_t TotalPurchased() const { return m_totalPurchased; }
    void SetTotalPurchased(std::int32_t value) { m_totalPurchased = value; }
    bool FacebookLikeRewarded() const { return m_facebookLikeRewarded; }
    void SetFacebookLikeRewarded(bool value) { m_facebookLikeRewarded = value; }
    bool NewsletterRewarded() const { return m_newsletterRewarded; }
    void SetNewsletterRewarded(bool value) { m_newsletterRewarded = value; }
    bool PushRewarded() const { return m_pushRewarded; }
    void SetPushRewarded(bool value) { m_pushRewarded = value; }
    bool TwitterFollowRewarded() const { return m_twitterFollowRewarded; }
    void SetTwitterFollowRewarded(bool value) { m_twitterFollowRewarded = value; }
    bool YoutubeSubscribeRewarded() const { return m_youtubeSubscribeRewarded; }
    void SetYoutubeSubscribeRewarded(bool value) { m_youtubeSubscribeRewarded = value; }

    // Adds the amount (negative takes away). The balance is never clamped; like the
    // 32-bit integer it is, it wraps at its limits.
    void Credit(std::int32_t amount);
    // Whether the balance covers a debit of amount (the whole balance may be spent). A
    // negative amount is an ArgumentException "amount must be >= 0".
    bool CanDebit(std::int32_t amount) const;

    // For logs: the display name, then " [balance=..., ...]".
    std::string ToString() const;

    bool operator==(const VcaAccount&) const = default;

private:
    bool m_onlineAccount = false;
    std::optional<std::string> m_displayName;
    std::int32_t m_balance = 0;
    std::int32_t m_totalPurchased = 0;
    bool m_facebookLikeRewarded = false;
    bool m_newsletterRewarded = false;
    bool m_pushRewarded = false;
    bool m_twitterFollowRewarded = false;
    bool m_youtubeSubscribeRewarded = false;
};

// JSON: members in declaration order. Reading accepts missing members (they keep their
// defaults) but not members of the wrong type or out of range, which throw.
void to_json(nlohmann::ordered_json& json, const VcaAccount& account);
void from_json(const nlohmann::json& json, VcaAccount& account);

} // namespace Veltrix::Parlora::VirtualCurrency
