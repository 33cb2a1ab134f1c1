/*
 * Holds one currency account as a plain value and converts it to and from JSON. Balance changes go
 * through Credit, which wraps instead of clamping, and CanDebit, which only compares; neither
 * stores anything. The writer and the reader use the same member-name constants, so the two stay
 * in step.
 */
#include "economy/VirtualCurrency/VcaAccount.h"

#include "economy/VirtualCurrency/JsonFields.h"
#include "platform/WinUtils/Utils/Assert.h"

namespace Veltrix::Parlora::VirtualCurrency {

using WinUtils::Utils::Assert;

namespace {

// Member names shared by to_json and from_json; renaming one changes the stored format, and an
// account stored under the old name reads back with that member at its default.
constexpr const char* OnlineAccountName = "OnlineAccount";
constexpr const char* DisplayNameName = "DisplayName";
constexpr const char* BalanceName = "Balance";
constexpr const char* TotalPurchasedName = "TotalPurchased";
constexpr const char* FacebookLikeRewardedName = "FacebookLikeRewarded";
constexpr const char* NewsletterRewardedName = "NewsletterRewarded";
constexpr const char* PushRewardedName = "PushRewarded";
constexpr const char* TwitterFollowRewardedName = "TwitterFollowRewarded";
constexpr const char* YoutubeSubscribeRewardedName = "YoutubeSubscribeRewarded";

} // namespace

// Unlike the other constructors, this one sets the display name to DISPLAY_NAME, so its ToString
// starts with that text.
VcaAccount::VcaAccount(bool onlineAccount, std::int32_t balance, std::int32_t totalPurchased, bool facebookLikeRewarded,
                       bool newsletterRewarded, bool pushRewarded, bool twitterFollowRewarded, bool youtubeSubscribeRewarded)
    : m_onlineAccount(onlineAccount)
    , m_displayName(std::string(DISPLAY_NAME))
    , m_balance(balance)
    , m_totalPurchased(totalPurchased)
    , m_facebookLikeRewarded(facebookLikeRewarded)
    , m_newsletterRewarded(newsletterRewarded)
    , m_pushRewarded(pushRewarded)
    , m_twitterFollowRewarded(twitterFollowRewarded)
    , m_youtubeSubscribeRewarded(youtubeSubscribeRewarded)
{
}

// Example: a balance of 2147483647 credited with 1 becomes -2147483648; a balance of 10 credited
// with -30 becomes -20.
void VcaAccount::Credit(std::int32_t amount)
{
    // Two's-complement wrap, without the undefined behaviour of signed overflow.
    m_balance = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_balance) + static_cast<std::uint32_t>(amount));
}

bool VcaAccount::CanDebit(std::int32_t amount) const
{
    Assert::IsTrue(amount >= 0, "amount must be >= 0");
    // Example: with a balance of 50, an amount of 50 passes and 51 does not; a negative balance
    // refuses every positive amount.
    return amount <= m_balance;
}

std::string VcaAccount::ToString() const
{
    // With no display name the text begins with the space before "[balance=".
    const auto flag = [](bool value) { return value ? "True" : "False"; };
    return m_displayName.value_or("") + " [balance=" + std::to_string(m_balance) + ", totalPurchased=" + std::to_string(m_totalPurchased)
        + ", facebookLikeRewarded=" + flag(m_facebookLikeRewarded) + ", newsletterRewarded=" + flag(m_newsletterRewarded)
        + ", pushRewarded=" + flag(m_pushRewarded) + ", twitterFollowRewarded=" + flag(m_twitterFollowRewarded)
        + ", youtubeSubscribeRewarded=" + flag(m_youtubeSubscribeRewarded) + "]";
}

void to_json(nlohmann::ordered_json& json, const VcaAccount& account)
{
    json = nlohmann::ordered_json::object();
    json[OnlineAccountName] = account.OnlineAccount();
    // An absent display name is written as JSON null rather than left out, so the member is always
    // present.
    json[DisplayNameName] = account.DisplayName() ? nlohmann::ordered_json(*account.DisplayName()) : nlohmann::ordered_json();
    json[BalanceName] = account.Balance();
    json[TotalPurchasedName] = account.TotalPurchased();
    json[FacebookLikeRewardedName] = account.FacebookLikeRewarded();
    json[NewsletterRewardedName] = account.NewsletterRewarded();
    json[PushRewardedName] = account.PushRewarded();
    json[TwitterFollowRewardedName] = account.TwitterFollowRewarded();
    json[YoutubeSubscribeRewardedName] = account.YoutubeSubscribeRewarded();
}

void from_json(const nlohmann::json& json, VcaAccount& account)
{
    JsonFields::RequireObject(json, "account");
    // Members are read into a fresh account and moved into the target only at the end, so a member
    // that throws leaves the caller's account as it was.
    VcaAccount read;
    read.SetOnlineAccount(JsonFields::Read(json, OnlineAccountName, false));
    read.SetDisplayName(JsonFields::ReadOptionalText(json, DisplayNameName));
    read.SetBalance(JsonFields::Read(json, BalanceName, std::int32_t {0}));
    read.SetTotalPurchased(JsonFields::Read(json, TotalPurchasedName, std::int32_t {0}));
    read.SetFacebookLikeRewarded(JsonFields::Read(json, FacebookLikeRewardedName, false));
    read.SetNewsletterRewarded(JsonFields::Read(json, NewsletterRewardedName, false));
    read.SetPushRewarded(JsonFields::Read(json, PushRewardedName, false));
    read.SetTwitterFollowRewarded(JsonFields::Read(json, TwitterFollowRewardedName, false));
    read.SetYoutubeSubscribeRewarded(JsonFields::Read(json, YoutubeSubscribeRewardedName, false));
    account = std::move(read);
}

} // namespace Veltrix::Parlora::VirtualCurrency
