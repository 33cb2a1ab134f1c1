#pragma once

#include "recording/Sharing/Youtube/ClientSecrets.h"
#include "recording/Sharing/Youtube/TokenStore.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Veltrix::Sharing::Youtube {

// A user's grant for one client and scope: the access token that requests carry and the
// refresh token that renews it at the token address. Renewed tokens are stored again;
// a refresh the provider refuses forgets the stored grant, so the next upload signs in
// anew. Token requests block: any thread but the UI thread.
class UserCredential {
public:
    UserCredential(ClientSecrets secrets, std::string userKey, StoredToken token, std::shared_ptr<TokenStore> store);

    // Trades an authorisation code (with the verifier of its challenge and the redirect
    // address it was sent to) for tokens, stores them and returns the credential.
    // std::runtime_error when the exchange fails.
    static std::shared_ptr<UserCredential> FromCode(const ClientSecrets& secrets, const std::string& scope,
                                                    const std::string& userKey, std::shared_ptr<TokenStore> store,
                                                    const std::string& code, const std::string& verifier,
                                                    const std::string& redirectUri);

    // Reads a reply of the token address over `token`: true when it is a success (200)
    // with an access token. A reply without a refresh token keeps the old one; a lifetime
    // that is missing or no number counts as an hour. Any thread.
    static bool ApplyTokenReply(int status, std::string_view body, StoredToken& token);

    // The access token, renewed first when it has run out (or runs out within a minute).
    // std::runtime_error when it has run out and cannot be renewed.
    std::string AccessToken();
    // Renews the access token; false when there is no refresh token or the provider
    // refused it (then the stored grant is forgotten) or could not be reached.
    bool Refresh();

private:
    ClientSecrets m_secrets;
    std::string m_userKey;
    std::shared_ptr<TokenStore> m_store;
    std::mutex m_mutex;
    StoredToken m_token;
};

} // namespace Veltrix::Sharing::Youtube
