/*
 * Signs a user in with an installed-app OAuth flow. AuthorizeAsync reuses a stored grant that
 * matches the client and scope; otherwise SignInWithBrowser starts a loopback receiver, opens the
 * browser at the sign-in address and waits on the receiver's one-shot Done. Whichever comes first
 * settles it: the redirect handler, the TimeOut task, or the cancel callback. An accepted code is
 * traded for tokens on the pool through UserCredential::FromCode, and each failure the code checks
 * ends in a null credential.
 */
#include "recording/Sharing/Youtube/AuthorizationBroker.h"

#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/Url.h"
#include "recording/Sharing/Youtube/LoopbackReceiver.h"
#include "recording/Sharing/Youtube/Pkce.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/tasks/TaskPolicies.h"

#include <QUrl>
#include <QUrlQuery>

#include <openssl/crypto.h>

#include <stop_token>

namespace Veltrix::Sharing::Youtube {

namespace {

using WinUtils::Log::FailureLog;
using WinUtils::Log::Logger;
constexpr std::string_view Tag = "AuthorizationBroker";

// What came back to the loopback address.
struct Redirect {
    std::string Code;
    std::string Error;
};

// CRYPTO_memcmp takes the same time wherever the strings first differ. It compares a fixed count,
// so unequal lengths must be refused before it runs.
bool SameSecret(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The sign-in page's address with the request's parameters (after any query it has).
std::string SignInAddress(const ClientSecrets& secrets, const std::string& scope, const std::string& redirectUri,
                          const std::string& challenge, const std::string& state)
{
    std::string address = secrets.AuthUri;
    char separator = address.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [name, value] : {std::pair<const char*, std::string>{"response_type", "code"},
                                      {"client_id", secrets.ClientId},
                                      {"redirect_uri", redirectUri},
                                      {"scope", scope},
                                      {"code_challenge", challenge},
                                      {"code_challenge_method", "S256"},
                                      {"state", state}}) {
        address += separator + std::string(name) + '=' + WinUtils::Web::Url::Escape(value);
        separator = '&';
    }
    return address;
}

// Ends the wait when the time is up.
QCoro::Task<> TimeOut(Runtime::OneShot<bool> done, std::stop_token stop)
{
    try {
        // Delay throws once stop is requested, which happens when the sign-in has already ended
        // and stopTimer fires.
        co_await Runtime::Delay(AuthorizationBroker::SignInTimeout, stop);
    } catch (const std::exception&) {
        co_return; // cancelled: the sign-in ended first
    }
    // TrySetResult is false when Done was already settled, so a late timer neither overrides the
    // outcome nor logs.
    if (done.TrySetResult(false))
        Logger::WarnT(Tag, "The browser did not come back in time");
}

} // namespace

QCoro::Task<std::shared_ptr<UserCredential>> AuthorizationBroker::AuthorizeAsync(ClientSecrets secrets, std::string scope,
                                                                                std::string userKey,
                                                                                std::shared_ptr<TokenStore> store,
                                                                                std::stop_token cancel)
{
    if (store) {
        const auto stored = store->Load(userKey);
        // A stored grant for another client or scope is ignored, and a fresh browser sign-in
        // follows.
        if (stored && stored->ClientId == secrets.ClientId && stored->Scope == scope)
            co_return std::make_shared<UserCredential>(std::move(secrets), std::move(userKey), *stored, std::move(store));
    }
    co_return co_await SignInWithBrowser(std::move(secrets), std::move(scope), std::move(userKey), std::move(store),
                                         std::move(cancel));
}

QCoro::Task<std::shared_ptr<UserCredential>> AuthorizationBroker::SignInWithBrowser(ClientSecrets secrets, std::string scope,
                                                                                   std::string userKey,
                                                                                   std::shared_ptr<TokenStore> store,
                                                                                   std::stop_token cancel)
{
    // The verifier stays here. Only its challenge goes into the browser address, and the verifier
    // itself goes only to the code exchange.
    const std::string verifier = Pkce::RandomToken();
    const std::string state = Pkce::RandomToken(16);
    auto redirect = std::make_shared<Redirect>();
    LoopbackReceiver receiver([state, redirect](const std::string& target) {
        // The handler gets only the request target (path and query), so a host is put in front to
        // let QUrl parse the query.
        const QUrlQuery query(QUrl(QString::fromStdString("http://127.0.0.1" + target)));
        const auto value = [&](const char* name) {
            return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded).toStdString();
        };
        // State is checked before anything is copied, so a redirect with another state leaves Code
        // and Error as they were.
        if (!SameSecret(value("state"), state)) {
            Logger::WarnT(Tag, "A redirect with another state was refused");
            return false;
        }
        redirect->Code = value("code");
        // Error is stored even when no code came, so the log after the wait can report why the
        // sign-in ended.
        redirect->Error = value("error");
        return !redirect->Code.empty();
    });
    if (!receiver.Listen())
        co_return std::shared_ptr<UserCredential>();
    const std::string redirectUri = receiver.RedirectUri();
    if (!WinUtils::Launcher::LaunchUri(SignInAddress(secrets, scope, redirectUri, Pkce::Challenge(verifier), state))) {
        Logger::ErrorT(Tag, "The sign-in page could not be opened in the browser");
        co_return std::shared_ptr<UserCredential>();
    }

    std::stop_source stopTimer;
    Runtime::Forget(TimeOut(receiver.Done(), stopTimer.get_token()));
    // Runs on the thread that gives up (the wait resumes on the UI thread).
    const std::stop_callback givenUp(cancel, [done = receiver.Done()]() mutable {
        if (done.TrySetResult(false))
            Logger::InfoT(Tag, "The sign-in was given up before the browser came back");
    });
    const bool accepted = co_await receiver.Done();
    // The timer is stopped and the receiver closed whatever the outcome, so neither outlives the
    // wait.
    stopTimer.request_stop();
    receiver.Close();
    if (!accepted) {
        if (!redirect->Error.empty())
            Logger::InfoT(Tag, "The sign-in ended with \"{0}\"", redirect->Error);
        co_return std::shared_ptr<UserCredential>();
    }
    // Everything is captured by value, so the pool thread works only on its own copies.
    auto exchange = [secrets, scope, userKey, store, code = redirect->Code, verifier, redirectUri] {
        return UserCredential::FromCode(secrets, scope, userKey, store, code, verifier, redirectUri);
    };
    try {
        co_return co_await Runtime::RunOnPool(std::move(exchange));
    } catch (const std::exception& e) {
        FailureLog::Write(Logger::LogLevel::ERROR, Tag, e, "The authorisation code could not be traded for tokens");
    }
    co_return std::shared_ptr<UserCredential>();
}

} // namespace Veltrix::Sharing::Youtube
