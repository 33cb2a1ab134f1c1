/*
 * Keeps the social-login state on top of a FacebookSession. Init restores a stored token and loads
 * the user, LogIn runs the interactive login with a merged permission list, StartFetchingFriends
 * fetches one friends page and filters it through ConvertFriends, and LogOut drops the token and
 * the cached user. Three flags guarded by m_lock make concurrent or repeated calls return early;
 * the lock is released before every network or login-page call and before any signal is raised.
 * m_user caches the user JSON that GetUserData reads.
 */
#include "network/Social/FacebookManager.h"

#include "network/Social/WebViewAuthenticationBroker.h"

#include "platform/WinUtils/Log/Logger.h"

#include <algorithm>

namespace Veltrix::Gleamnet::Social {

using WinUtils::Log::Logger;

namespace {

// Gives an empty string when the member is missing or is not a string, so a malformed cached user
// never throws.
std::string TextOf(const nlohmann::json& object, const char* name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

// The web-view broker is the default; SetBroker can replace it.
FacebookManager::FacebookManager() : m_session(std::make_shared<FacebookSession>())
{
    m_session->SetBroker(std::make_shared<WebViewAuthenticationBroker>());
}

const std::vector<std::string>& FacebookManager::DefaultPermissionStrings()
{
    // A function-local static, built once and shared by every LogIn.
    static const std::vector<std::string> permissions{"public_profile", "user_friends"};
    return permissions;
}

bool FacebookManager::IsLoggedIn() const { return m_session->IsLoggedIn(); }

void FacebookManager::Init()
{
    {
        std::lock_guard lock(m_lock);
        // A second Init, whether concurrent or after completion, only logs and returns;
        // m_initialized is set even when restoring fails, so this object never retries, and LogIn
        // becomes the way forward.
        if (m_initInProgress || m_initialized) {
            Logger::InfoT(Tag, "Initialization in progress or already initialized");
            return;
        }
        m_initInProgress = true;
        m_session->SetApiVersion(std::string(FbVersion));
    }
    // LoginSilently returns false when the token file is absent, unreadable or expired.
    const bool restored = m_session->LoginSilently();
    if (restored)
        Logger::InfoT(Tag, "Token found! [Expiration date: {0}]", m_session->TokenExpirationMs());
    else
        Logger::InfoT(Tag, "Silent login failed [Msg:{0}]", "no valid stored token");
    // User data is fetched only when a token was restored and is still valid at this check.
    if (!restored || !m_session->IsLoggedIn())
        Logger::InfoT(Tag, "Unable to restore token data, or user is not logged in");
    else if (!PopulateUserData())
        Logger::InfoT(Tag, "Unable to fetch user data.");
    {
        std::lock_guard lock(m_lock);
        m_initInProgress = false;
        m_initialized = true;
    }
    // Raised on every Init that was not refused, whether or not a login was restored.
    OnInitComplete();
}

void FacebookManager::LogIn(const std::vector<std::string>& extraPermissions)
{
    {
        std::lock_guard lock(m_lock);
        // A refused call only logs: neither success nor failure is raised.
        if (m_initInProgress || m_loginStatusChangeInProgress || m_session->IsLoggedIn()) {
            Logger::InfoT(Tag, "Unable to call Login to FB. Init/loginStatusChange are in progress or user alread logged in.");
            return;
        }
        m_loginStatusChangeInProgress = true;
    }
    // The app id is set on each login, so SetFbAppId still takes effect after Init.
    m_session->SetAppId(m_fbAppId);
    std::vector<std::string> permissions = DefaultPermissionStrings();
    // Merges without duplicates: defaults {public_profile, user_friends} plus extras {email,
    // user_friends, email} give {public_profile, user_friends, email}.
    for (const std::string& extra : extraPermissions) {
        if (std::find(permissions.begin(), permissions.end(), extra) == permissions.end())
            permissions.push_back(extra);
    }
    const LoginResult result = m_session->Login(permissions);
    if (!result.Succeeded) {
        Logger::WarnT(Tag, "Login failed [Title:{0}, UserMsg:{1}, Msg:{2}, Code:{3}]", result.Error.UserTitle, result.Error.UserMessage,
                      result.Error.Message, result.Error.Code);
        LoginCompleted(false);
        return;
    }
    if (!result.DeclinedPermissions.empty()) {
        // Any declined permission counts as failure, and the session logs out, which also deletes
        // the stored token file.
        Logger::WarnT(Tag, "User is subscribed to FB, but did not accept all permissions");
        m_session->Logout();
        LoginCompleted(false);
        return;
    }
    const bool haveUser = PopulateUserData().has_value();
    if (!haveUser)
        Logger::InfoT(Tag, "Unable to fetch user data.");
    // A login counts as successful only when the user data loads too.
    LoginCompleted(haveUser);
}

void FacebookManager::LoginCompleted(bool success)
{
    {
        std::lock_guard lock(m_lock);
        // The flag is cleared before the signals are raised, so a handler can call LogIn again.
        m_loginStatusChangeInProgress = false;
    }
    Logger::InfoT(Tag, "LoginCompleted [Success:{0}]", success);
    if (success)
        OnLogInSuccess();
    else
        OnLogInFailure("Failed to login to FB");
}

std::optional<nlohmann::json> FacebookManager::PopulateUserData()
{
    if (!m_session->IsLoggedIn())
        return std::nullopt;
    const GraphResult result = m_session->Get("me", {{"fields", "id,first_name,middle_name,last_name,name,picture"}});
    if (!result.Data) {
        Logger::WarnT(Tag, "Unable to retrieve user data [Msg:{0}]", result.Error.Message);
        return std::nullopt;
    }
    {
        std::lock_guard lock(m_lock);
        // m_user is replaced only on success, so a failed fetch keeps the user cached earlier.
        m_user = *result.Data;
    }
    // The user's names stay out of the log.
    Logger::InfoT(Tag, "Successfully fetched user data");
    return result.Data;
}

void FacebookManager::StartFetchingFriends()
{
    bool changing = false;
    {
        std::lock_guard lock(m_lock);
        // The flag is read under the lock; IsLoggedIn takes the session's own lock.
        changing = m_loginStatusChangeInProgress;
    }
    if (!m_session->IsLoggedIn() || changing) {
        OnFriendsFetchFailure("Login in progress or user not logged in");
        return;
    }
    // One request with a limit of 1000; no further pages are requested.
    const GraphResult result = m_session->Get("me/friends", {{"fields", "first_name,middle_name,last_name,id,installed"}, {"limit", "1000"}});
    if (!result.Data) {
        Logger::WarnT(Tag, "Cannot download friends [Msg:{0}]", result.Error.Message);
        OnFriendsFetchFailure("Cannot download friends [Msg:" + result.Error.Message + "]");
        return;
    }
    const nlohmann::json friends = ConvertFriends(*result.Data);
    // No installed friends and an unreadable page both end here as a failure.
    if (friends.empty())
        OnFriendsFetchFailure("Got corrupt FB friends data");
    else
        OnFriendsFetchSuccess(friends);
}

// Example: data [{"id":"1","installed":true},{"id":"2"},{"name":"x"}] yields one entry, id "1"
// with its img_url; "2" is skipped because a missing "installed" reads as false, and the third
// element is logged as corrupt.
nlohmann::json FacebookManager::ConvertFriends(const nlohmann::json& page) const
{
    nlohmann::json kept = nlohmann::json::array();
    const auto data = page.is_object() ? page.find("data") : page.end();
    if (data == page.end() || !data->is_array())
        return kept;
    for (const nlohmann::json& element : *data) {
        if (!element.is_object() || !element.contains("id") || !element["id"].is_string()) {
            // The element may hold names: only the fact is logged.
            Logger::WarnT(Tag, "Got corrupt FB friend data.");
            continue;
        }
        const auto flag = element.find("installed");
        const bool installed = flag != element.end() && flag->is_boolean() && flag->get<bool>();
        Logger::VerboseT(Tag, "Id:{0}, Installed:{1}", element["id"].get<std::string>(), installed);
        if (!installed)
            continue;
        // Copies the whole element, names included, and then adds the picture address.
        nlohmann::json entry = element;
        entry["img_url"] = m_session->PictureUrl(element["id"].get<std::string>());
        kept.push_back(std::move(entry));
    }
    return kept;
}

std::optional<std::string> FacebookManager::GetUserData() const
{
    std::optional<nlohmann::json> user;
    {
        std::lock_guard lock(m_lock);
        // m_user is copied under the lock, and the JSON is built outside it.
        user = m_user;
    }
    if (!m_session->IsLoggedIn() || !user) {
        Logger::ErrorT(Tag, "Login in progress or user not logged in");
        return std::nullopt;
    }
    // The id becomes an empty string when the cached user lacks it; first_name and last_name are
    // added only when they are non-empty.
    const std::string id = TextOf(*user, "id");
    nlohmann::json data{{"id", id}, {"img_url", m_session->PictureUrl(id)}};
    for (const char* name : {"first_name", "last_name"}) {
        const std::string value = TextOf(*user, name);
        if (!value.empty())
            data[name] = value;
    }
    return data.dump();
}

void FacebookManager::LogOut()
{
    // A session that is not logged in, including one whose token has expired, returns here without
    // touching the token file or m_user.
    if (!m_session->IsLoggedIn()) {
        Logger::InfoT(Tag, "Login in progress or user not logged in");
        return;
    }
    m_session->Logout();
    {
        std::lock_guard lock(m_lock);
        m_user.reset();
    }
    Logger::InfoT(Tag, "Logged out from Facebook");
}

} // namespace Veltrix::Gleamnet::Social
