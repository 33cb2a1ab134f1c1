#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Sharing::Youtube {

// The app's registration with the account provider, from the client-secrets file that
// whoever deploys the app supplies: one object "installed" (or "web") holding
// "client_id", "client_secret", "auth_uri" and "token_uri". The two addresses are where
// the sign-in page and the token exchange live, so a test file points them at a fake.
struct ClientSecrets {
    std::string ClientId;
    std::string ClientSecret;
    std::string AuthUri;
    std::string TokenUri;

    // std::invalid_argument naming what is missing or wrong (never a value).
    static ClientSecrets Parse(std::string_view json);
    // The file at a package or app-data address, or a path; none when it is missing or
    // not valid (logged without its contents). Any thread.
    static std::optional<ClientSecrets> Load(const std::string& address);
};

} // namespace Veltrix::Sharing::Youtube
