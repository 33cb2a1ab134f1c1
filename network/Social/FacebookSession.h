#pragma once

#include "network/Social/IWebAuthenticationBroker.h"
#include "runtime/storage/SecretFiles.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::Gleamnet::Social {

// What a failed login or Graph request reports.
struct FacebookError {
    std::string UserTitle;
    std::string UserMessage;
    std::string Message;
    int Code = 0;
};

// A Graph request's outcome: the reply object, or the error.
struct GraphResult {
    std::optional<nlohmann::json> Data;
    FacebookError Error;
};

// The login outcome: success, or the error; the permissions the user declined.
struct LoginResult {
    bool Succeeded = false;
    FacebookError Error;
    std::vector<std::string> DeclinedPermissions;
};

// The social network's client: login through a web-authentication broker, the access
// token kept in a file of its own readable only by the user ("facebook_token.json" in the
// local folder, never the settings store), and Graph requests with the token in the
// Authorization header (never in the address). The Graph and login bases are the settings
// "FacebookGraphUrl" and "FacebookLoginUrl" (empty: nothing can be requested).
//
// Blocking HTTP and file I/O: call the operations on a pool thread. Thread-safe.
class FacebookSession {
public:
    static constexpr std::string_view Tag = "FacebookSession";
    static constexpr std::string_view TokenFileName = Runtime::SecretFiles::FacebookToken;
    static constexpr std::string_view GraphUrlKey = "FacebookGraphUrl";
    static constexpr std::string_view LoginUrlKey = "FacebookLoginUrl";

    void SetApiVersion(std::string version);
    void SetAppId(std::string appId);
    void SetBroker(std::shared_ptr<IWebAuthenticationBroker> broker);

    bool IsLoggedIn() const;
    // Milliseconds since the Unix epoch; 0 when not logged in.
    std::int64_t TokenExpirationMs() const;

    // Restores the stored token; false when there is none or it expired.
    bool LoginSilently();
    LoginResult Login(const std::vector<std::string>& permissions);
    // Forgets the token and deletes its file.
    void Logout();

    // GET of a Graph path ("me/friends") with text parameters.
    GraphResult Get(std::string_view path, const std::map<std::string, std::string>& parameters) const;

    // The Graph address of a user's square picture of `size` pixels.
    std::string PictureUrl(const std::string& id, int size = 128) const;

    static std::filesystem::path TokenFile();

private:
    void StoreToken(const std::string& token, std::int64_t expirationMs);
    std::string GraphBase() const;

    mutable std::mutex m_mutex;
    std::string m_apiVersion = "v2.8";
    std::string m_appId;
    std::shared_ptr<IWebAuthenticationBroker> m_broker;
    std::string m_token;
    std::int64_t m_expirationMs = 0;
};

} // namespace Veltrix::Gleamnet::Social
