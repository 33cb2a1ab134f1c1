/*
 * Holds the login token and talks to the login page and the Graph server. LoginSilently loads the
 * token from a JSON file in the local folder, Login runs the broker's OAuth dialog and takes the
 * token from the redirect's fragment, StoreToken writes it to a file readable by the owner only,
 * and Get sends bearer-authorized requests whose replies become JSON or a FacebookError. m_mutex
 * guards the token, expiry, app id, version and broker; each method copies what it needs under the
 * lock and releases it before file, network or broker work. Server addresses are read from service
 * settings on every call, so an empty setting turns Login or Get into a failure result.
 */
#include "network/Social/FacebookSession.h"

#include "platform/Core/ServiceSettings.h"
#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "runtime/clock/Clock.h"
#include "runtime/storage/StorageRoots.h"

#include <QUrl>
#include <QUrlQuery>

#include <fstream>
#include <limits>
#include <sstream>

namespace Veltrix::Gleamnet::Social {

using WinUtils::Log::Logger;
using WinUtils::Web::RestCall;
using WinUtils::Web::RestResponse;
using WinUtils::Web::Url;

namespace {

// Wall-clock milliseconds, on the same scale as the stored absolute expiry times.
std::int64_t NowMs() { return Runtime::Clock::Current()->WallTimeMs(); }

// {"a","b"} becomes "a,b", and an empty list becomes "".
std::string Join(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

// Example: {"error":{"message":"x","code":190}} gives Message "x" and Code 190; with no "error"
// object the result holds the fallback message and code 0. A code outside the int range is ignored
// and stays 0.
FacebookError ErrorOf(const nlohmann::json& reply, const std::string& fallback)
{
    FacebookError error{{}, {}, fallback, 0};
    const auto it = reply.is_object() ? reply.find("error") : reply.end();
    if (it == reply.end() || !it->is_object())
        return error;
    // A member of another type than expected reads as absent: the reply is the server's.
    const auto text = [&](const char* name, const std::string& otherwise) {
        const auto member = it->find(name);
        return member != it->end() && member->is_string() ? member->get<std::string>() : otherwise;
    };
    error.Message = text("message", fallback);
    const auto code = it->find("code");
    if (code != it->end() && code->is_number_integer() && *code >= std::numeric_limits<int>::min()
        && *code <= std::numeric_limits<int>::max())
        error.Code = code->get<int>();
    error.UserTitle = text("error_user_title", "");
    error.UserMessage = text("error_user_msg", "");
    return error;
}

// Writes `text` to `path` readable and writable by the user only, durably, through a
// temporary file renamed into place.
void WritePrivateFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    Veltrix::Utils::FileUtils::ReplaceFileContents(path, text, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace

std::filesystem::path FacebookSession::TokenFile() { return Runtime::StorageRoots::LocalFolder() / TokenFileName; }

void FacebookSession::SetApiVersion(std::string version)
{
    std::lock_guard lock(m_mutex);
    m_apiVersion = std::move(version);
}

void FacebookSession::SetAppId(std::string appId)
{
    std::lock_guard lock(m_mutex);
    m_appId = std::move(appId);
}

void FacebookSession::SetBroker(std::shared_ptr<IWebAuthenticationBroker> broker)
{
    std::lock_guard lock(m_mutex);
    m_broker = std::move(broker);
}

bool FacebookSession::IsLoggedIn() const
{
    std::lock_guard lock(m_mutex);
    // Logged in means a non-empty token that has not expired at this moment, so a token lapses
    // without any call being made.
    return !m_token.empty() && m_expirationMs > NowMs();
}

std::int64_t FacebookSession::TokenExpirationMs() const
{
    std::lock_guard lock(m_mutex);
    // 0 when there is no token.
    return m_token.empty() ? 0 : m_expirationMs;
}

bool FacebookSession::LoginSilently()
{
    std::ifstream in(TokenFile());
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    // Parsed with exceptions off, so malformed text becomes a discarded value that fails the
    // is_object check.
    const nlohmann::json stored = nlohmann::json::parse(text.str(), nullptr, false);
    if (!stored.is_object() || !stored.contains("access_token") || !stored["access_token"].is_string() || !stored.contains("expires")
        || !stored["expires"].is_number_integer())
        return false;
    const std::int64_t expires = stored["expires"].get<std::int64_t>();
    // An expired stored token is rejected; the file stays and the in-memory token is left
    // unchanged.
    if (expires <= NowMs())
        return false;
    std::lock_guard lock(m_mutex);
    m_token = stored["access_token"].get<std::string>();
    m_expirationMs = expires;
    return true;
}

LoginResult FacebookSession::Login(const std::vector<std::string>& permissions)
{
    std::shared_ptr<IWebAuthenticationBroker> broker;
    std::string appId;
    std::string version;
    {
        // Copied under the lock so the broker dialog runs without holding m_mutex.
        std::lock_guard lock(m_mutex);
        broker = m_broker;
        appId = m_appId;
        version = m_apiVersion;
    }
    const std::string loginBase = Core::ServiceSettings::Get(LoginUrlKey);
    // Missing configuration is reported as a failure result rather than an exception.
    if (!broker || loginBase.empty() || appId.empty())
        return {false, {{}, {}, "Login is not configured", 0}, {}};
    // The callback address is built from the same base and is passed to the broker together with
    // the start address.
    const std::string callback = loginBase + "/connect/login_success.html";
    Url start("{0}/{1}/dialog/oauth", loginBase, version);
    start.SetParameter("client_id", appId)
        .SetParameter("redirect_uri", callback)
        .SetParameter("response_type", "token")
        .SetParameter("scope", Join(permissions));
    const std::optional<std::string> result = broker->Authenticate(start.GetUri(), callback);
    if (!result)
        return {false, {{}, {}, "The user cancelled the login", 4201}, {}};

    // The token comes in the fragment; errors come in the query.
    const QUrl redirect(QString::fromStdString(*result));
    const QUrlQuery fragment(redirect.fragment());
    const QUrlQuery query(redirect.query());
    // An "error" in the query or no token in the fragment means failure; the message is
    // error_description, or "Login failed" when that is empty.
    if (query.hasQueryItem("error") || !fragment.hasQueryItem("access_token")) {
        const QString message = query.queryItemValue("error_description", QUrl::FullyDecoded);
        return {false, {{}, {}, message.isEmpty() ? "Login failed" : message.toStdString(), 0}, {}};
    }
    LoginResult login{true, {}, {}};
    const QString denied = fragment.queryItemValue("denied_scopes", QUrl::FullyDecoded);
    // Empty parts are skipped: "a,,b" yields ["a","b"].
    for (const QString& permission : denied.split(',', Qt::SkipEmptyParts))
        login.DeclinedPermissions.push_back(permission.toStdString());
    bool ok = false;
    const std::int64_t expiresIn = fragment.queryItemValue("expires_in").toLongLong(&ok);
    // expires_in is in seconds: 3600 gives now plus 3,600,000 ms. A missing, unparsable or
    // non-positive value falls back to 60 days, which is 5,184,000,000 ms.
    const std::int64_t expiration = NowMs() + (ok && expiresIn > 0 ? expiresIn * 1000 : std::int64_t{60} * 24 * 3600 * 1000);
    const std::string token = fragment.queryItemValue("access_token", QUrl::FullyDecoded).toStdString();
    // A failed write is only logged; the token is still used in memory for this run.
    try {
        StoreToken(token, expiration);
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "The login token could not be stored; it serves this run only");
    }
    std::lock_guard lock(m_mutex);
    m_token = token;
    m_expirationMs = expiration;
    return login;
}

void FacebookSession::StoreToken(const std::string& token, std::int64_t expirationMs)
{
    WritePrivateFile(TokenFile(), nlohmann::json{{"access_token", token}, {"expires", expirationMs}}.dump());
}

void FacebookSession::Logout()
{
    {
        // Memory is cleared first, and the file is then removed with the error_code overload so
        // that a missing file does not throw.
        std::lock_guard lock(m_mutex);
        m_token.clear();
        m_expirationMs = 0;
    }
    std::error_code error;
    std::filesystem::remove(TokenFile(), error);
}

// Read on every call, with no caching.
std::string FacebookSession::GraphBase() const { return Core::ServiceSettings::Get(GraphUrlKey); }

GraphResult FacebookSession::Get(std::string_view path, const std::map<std::string, std::string>& parameters) const
{
    std::string token;
    std::string version;
    {
        std::lock_guard lock(m_mutex);
        token = m_token;
        version = m_apiVersion;
    }
    const std::string base = GraphBase();
    // With no server configured or no token, no request is sent.
    if (base.empty() || token.empty())
        return {std::nullopt, {{}, {}, base.empty() ? "No Graph server is configured" : "Not logged in", 0}};
    // The reply holds the user's and friends' names: request logs show only the host.
    Url url("{0}/{1}/{2}", base, version, path);
    for (const auto& [name, value] : parameters)
        url.SetParameter(name, value);
    url.SetConfidential();
    const RestResponse response = RestCall::GetString(url, "Mimblet", {{"Authorization", "Bearer " + token}});
    if (response.Exception)
        return {std::nullopt, {{}, {}, response.ExceptionText(), 0}};
    // A missing body parses as "" with exceptions off, which yields a discarded value that fails
    // is_object.
    const nlohmann::json reply = nlohmann::json::parse(response.ResponseData.value_or(""), nullptr, false);
    if (response.StatusCode != 200 || !reply.is_object())
        return {std::nullopt, ErrorOf(reply, "Graph request failed with status " + std::to_string(response.StatusCode.value_or(0)))};
    return {reply, {}};
}

std::string FacebookSession::PictureUrl(const std::string& id, int size) const
{
    // The id is escaped, and size is used for both width and height: id "42" with size 50 gives
    // base + "/42/picture?type=square&width=50&height=50".
    return GraphBase() + Runtime::Format("/{0}/picture?type={1}&width={2}&height={2}", Url::Escape(id), "square", size);
}

} // namespace Veltrix::Gleamnet::Social
