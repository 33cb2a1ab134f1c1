/*
 * Holds one user's tokens and talks to the token address. FromCode trades an authorisation code
 * and its PKCE verifier for a first grant, AccessToken hands out the current token while more than
 * a minute of it is left, and Refresh trades the refresh token for a new one. ApplyTokenReply
 * parses the replies of both grants. m_mutex guards only m_token: the request in Refresh runs
 * unlocked on a copy, whose result is saved to the store and then published.
 */
#include "recording/Sharing/Youtube/UserCredential.h"

#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/HttpExchange.h"
#include "platform/WinUtils/Web/Url.h"
#include "runtime/clock/Clock.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Veltrix::Sharing::Youtube {

namespace {

using WinUtils::Web::HttpExchange;
constexpr std::string_view UserCredentialTag = "UserCredential";
constexpr std::int64_t ExpiryMarginMs = 60'000;

// Joins the escaped name=value pairs with '&'; no fields give an empty body.
std::string FormBody(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty())
            body += '&';
        body += WinUtils::Web::Url::Escape(name) + '=' + WinUtils::Web::Url::Escape(value);
    }
    return body;
}

struct TokenReply {
    int Status = 0;
    std::string Body;
};

// Posts the form to the token address. HttpRequestException when no reply came.
TokenReply PostToTokenEndpoint(const ClientSecrets& secrets, const std::vector<std::pair<std::string, std::string>>& fields)
{
    HttpExchange::Request request;
    request.Method = "POST";
    request.Uri = secrets.TokenUri;
    request.Headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
    request.Body = FormBody(fields);
    // An HttpRequestException from Send passes to the caller; any status comes back as it is.
    const auto response = HttpExchange::Send(request);
    return {response.StatusCode, response.Body};
}

// The text of a member, or empty when it is missing or not text.
std::string Text(const nlohmann::json& object, const char* name)
{
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The access token's lifetime in milliseconds: "expires_in" seconds, within 0 and ten
// years (so no expiry wraps around); an hour when it is missing or no number.
std::int64_t LifetimeMs(const nlohmann::json& reply)
{
    constexpr double MaxSeconds = 10.0 * 365 * 24 * 3600;
    const auto found = reply.find("expires_in");
    if (found == reply.end() || !found->is_number())
        return 3600 * 1000;
    // The seconds are clamped, truncated and only then multiplied: 3599.9 gives 3599000, -5 gives
    // 0, and 1e12 gives ten years of 365 days, 315360000000.
    return static_cast<std::int64_t>(std::clamp(found->get<double>(), 0.0, MaxSeconds)) * 1000;
}

} // namespace

bool UserCredential::ApplyTokenReply(int status, std::string_view body, StoredToken& token)
{
    if (status != 200)
        return false;
    const auto reply = nlohmann::json::parse(body, nullptr, false);
    if (!reply.is_object())
        return false;
    const std::string access = Text(reply, "access_token");
    // A reply without an access token leaves the token untouched, since nothing is assigned before
    // this check.
    if (access.empty())
        return false;
    token.AccessToken = access;
    const std::string refresh = Text(reply, "refresh_token");
    // A reply without a refresh token keeps the one already held, so a renewal does not lose it.
    if (!refresh.empty())
        token.RefreshToken = refresh;
    // The expiry is measured from the wall clock at the moment the reply is applied.
    token.ExpiresAtMs = Runtime::Clock::Current()->WallTimeMs() + LifetimeMs(reply);
    return true;
}

UserCredential::UserCredential(ClientSecrets secrets, std::string userKey, StoredToken token, std::shared_ptr<TokenStore> store)
    : m_secrets(std::move(secrets)), m_userKey(std::move(userKey)), m_store(std::move(store)), m_token(std::move(token))
{
}

std::shared_ptr<UserCredential> UserCredential::FromCode(const ClientSecrets& secrets, const std::string& scope,
                                                         const std::string& userKey, std::shared_ptr<TokenStore> store,
                                                         const std::string& code, const std::string& verifier,
                                                         const std::string& redirectUri)
{
    const auto reply = PostToTokenEndpoint(secrets, {{"grant_type", "authorization_code"},
                                                     {"code", code},
                                                     {"redirect_uri", redirectUri},
                                                     {"client_id", secrets.ClientId},
                                                     {"client_secret", secrets.ClientSecret},
                                                     {"code_verifier", verifier}});
    StoredToken token{secrets.ClientId, scope, {}, {}, 0};
    if (!ApplyTokenReply(reply.Status, reply.Body, token))
        throw std::runtime_error("The token address refused the authorisation code (status " + std::to_string(reply.Status) + ")");
    // The result of Save is not checked: the credential works for this session even when the file
    // could not be written.
    if (store)
        store->Save(userKey, token);
    return std::make_shared<UserCredential>(secrets, userKey, std::move(token), std::move(store));
}

std::string UserCredential::AccessToken()
{
    {
        std::lock_guard lock(m_mutex);
        // With the one-minute margin, a token that has 30 seconds left counts as run out and is
        // renewed first.
        if (!m_token.AccessToken.empty() && Runtime::Clock::Current()->WallTimeMs() + ExpiryMarginMs < m_token.ExpiresAtMs)
            return m_token.AccessToken;
    }
    if (!Refresh())
        throw std::runtime_error("The access token has run out and could not be renewed");
    std::lock_guard lock(m_mutex);
    // Reads under the lock again, so it returns whatever the latest renewal published.
    return m_token.AccessToken;
}

bool UserCredential::Refresh()
{
    StoredToken token;
    {
        std::lock_guard lock(m_mutex);
        // Works on a copy so the lock is not held during the network request.
        token = m_token;
    }
    // Without a refresh token, no request is made.
    if (token.RefreshToken.empty())
        return false;
    TokenReply reply;
    try {
        reply = PostToTokenEndpoint(m_secrets, {{"grant_type", "refresh_token"},
                                                {"refresh_token", token.RefreshToken},
                                                {"client_id", m_secrets.ClientId},
                                                {"client_secret", m_secrets.ClientSecret}});
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::WarnT(UserCredentialTag, e, "The access token could not be renewed");
        return false;
    }
    if (!ApplyTokenReply(reply.Status, reply.Body, token)) {
        WinUtils::Log::Logger::WarnT(UserCredentialTag, "The provider refused to renew the access token (status {0})", reply.Status);
        // The stored grant is erased so the next Load finds nothing, while the in-memory token
        // stays as it was.
        if (reply.Status == 400 || reply.Status == 401) {
            if (m_store)
                m_store->Erase(m_userKey);
        }
        return false;
    }
    // Saved before being published, so the store is written before any caller sees the new token.
    if (m_store)
        m_store->Save(m_userKey, token);
    std::lock_guard lock(m_mutex);
    m_token = std::move(token);
    return true;
}

} // namespace Veltrix::Sharing::Youtube
