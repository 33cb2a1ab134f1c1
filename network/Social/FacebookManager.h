#pragma once

#include "network/Social/FacebookSession.h"

#include <boost/signals2/signal.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::Gleamnet::Social {

// The social login: restores a stored login silently, logs in with a permission list,
// loads the user's data, lists the friends who have the app installed (each with a
// picture address), and logs out. Names of the user and friends are never logged.
//
// The operations block on HTTP and the login page: call them on a pool thread. The events
// are raised on that thread. Refusals and failures are log lines and failure events;
// nothing throws to the caller. Nothing in the app's start-up wires it.
class FacebookManager {
public:
    static constexpr std::string_view Tag = "FacebookManager";
    static constexpr std::string_view FbVersion = "v2.8";

    FacebookManager();

    static const std::vector<std::string>& DefaultPermissionStrings();

    const std::string& FbAppId() const { return m_fbAppId; }
    void SetFbAppId(std::string appId) { m_fbAppId = std::move(appId); }
    // The page that asks the user to log in (the app's web view unless replaced).
    void SetBroker(std::shared_ptr<IWebAuthenticationBroker> broker) { m_session->SetBroker(std::move(broker)); }

    void Init();
    void LogIn(const std::vector<std::string>& extraPermissions = {});
    void LogOut();
    void StartFetchingFriends();
    // JSON text of the logged-in user ("id", "img_url", "first_name", "last_name"), or none.
    std::optional<std::string> GetUserData() const;
    bool IsLoggedIn() const;

    boost::signals2::signal<void()> OnInitComplete;
    boost::signals2::signal<void()> OnLogInSuccess;
    boost::signals2::signal<void(const std::string& reason)> OnLogInFailure;
    boost::signals2::signal<void(const nlohmann::json& friends)> OnFriendsFetchSuccess;
    boost::signals2::signal<void(const std::string& reason)> OnFriendsFetchFailure;

    // The installed friends of a Graph "me/friends" page, each with "img_url"; an empty
    // array when there are none or the page is not readable.
    nlohmann::json ConvertFriends(const nlohmann::json& page) const;

private:
    // The user's data, or none (logged).
    std::optional<nlohmann::json> PopulateUserData();
    void LoginCompleted(bool success);

    std::shared_ptr<FacebookSession> m_session;
    std::string m_fbAppId;

    mutable std::mutex m_lock;
    bool m_initInProgress = false;
    bool m_initialized = false;
    bool m_loginStatusChangeInProgress = false;
    std::optional<nlohmann::json> m_user;
};

} // namespace Veltrix::Gleamnet::Social
