#pragma once

#include "recording/Sharing/Youtube/ClientSecrets.h"
#include "recording/Sharing/Youtube/TokenStore.h"
#include "recording/Sharing/Youtube/UserCredential.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>

namespace Veltrix::Sharing::Youtube {

// Signs a user in as an installed app does: a grant stored earlier for the same client
// and scope is used again; otherwise the provider's sign-in page opens in the user's
// browser (through the launcher) with a loopback redirect to 127.0.0.1, a random state
// and a PKCE S256 challenge; the code that comes back with the same state is traded for
// tokens, which are stored. UI thread only.
class AuthorizationBroker {
public:
    AuthorizationBroker() = delete;

    // How long the browser has to come back.
    static constexpr std::chrono::minutes SignInTimeout{5};

    // The user's credential, or null when the sign-in did not complete: the browser could
    // not be opened, the user declined, the time ran out, the redirect carried another
    // state, the code was not accepted (each logged, never with a token or code), or
    // `cancel` was requested while the browser had not come back.
    static QCoro::Task<std::shared_ptr<UserCredential>> AuthorizeAsync(ClientSecrets secrets, std::string scope,
                                                                       std::string userKey,
                                                                       std::shared_ptr<TokenStore> store,
                                                                       std::stop_token cancel = {});

private:
    static QCoro::Task<std::shared_ptr<UserCredential>> SignInWithBrowser(ClientSecrets secrets, std::string scope,
                                                                          std::string userKey,
                                                                          std::shared_ptr<TokenStore> store,
                                                                          std::stop_token cancel);
};

} // namespace Veltrix::Sharing::Youtube
