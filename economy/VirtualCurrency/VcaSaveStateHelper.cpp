/*
 * Stores a currency's account and stock through the state table chosen by the helper's keys, and
 * uploads the stored state to the back end. An upload reads the table, builds a signed request on
 * the calling thread in SendToGae, and posts it from the pool, yielding true only for status 200.
 * The app's identity comes from one process-wide source, set through SetIdentitySource and read
 * under a mutex, so the source may be replaced from any thread.
 */
#include "economy/VirtualCurrency/VcaSaveStateHelper.h"

#include "economy/VirtualCurrency/Database/VcaDatabase.h"
#include "economy/VirtualCurrency/VcaSaveStateData.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Parlora/ParloraSettings.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Utils/Assert.h"
#include "platform/WinUtils/Utils/CryptoUtils.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "runtime/Exceptions.h"
#include "runtime/clock/Clock.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/tasks/TaskPolicies.h"

#include <mutex>

namespace Veltrix::Parlora::VirtualCurrency {

using WinUtils::Log::Logger;
using WinUtils::Utils::Assert;
using WinUtils::Web::RestCall;
using WinUtils::Web::RestResponse;
using WinUtils::Web::Url;

namespace {

// Shared by every helper; the function-local static in TheIdentity is built on first use, and that
// initialisation is thread-safe in C++.
struct IdentityHolder {
    std::mutex mutex;
    VcaSaveStateHelper::IdentitySource source;
};

IdentityHolder& TheIdentity()
{
    static IdentityHolder holder;
    return holder;
}

VcaBackEndIdentity CurrentIdentity()
{
    // The source is copied under the lock and called after it is released, so a source that itself
    // calls SetIdentitySource does not deadlock on the non-recursive mutex.
    VcaSaveStateHelper::IdentitySource source;
    {
        auto& holder = TheIdentity();
        std::lock_guard lock(holder.mutex);
        source = holder.source;
    }
    std::optional<VcaBackEndIdentity> identity = source ? source() : std::nullopt;
    // An unset source and a source that returns nothing both throw, which stops the upload before
    // anything is posted.
    if (!identity)
        throw Runtime::InvalidOperationException("The app's back-end identity is not set up.");
    return std::move(*identity);
}

Database::VcaStateTable& StateTableOf(const VcaSaveStateHelper::Keys& keys)
{
    // Looked up on every call rather than cached, so each read and write goes to the database's
    // table for these keys.
    return Database::VcaDatabase::Instance()->StateTable(keys);
}

const char* SignedFlag(bool value) { return value ? "True" : "False"; }

// A request ready to post: built on the caller's thread, posted from the pool.
struct SaveStateRequest {
    Url Address;
    std::string UserAgent;
    std::string Body;
};

// Throws before touching the identity when the server address or the salt is missing.
SaveStateRequest BuildRequest(const VcaAccount& account, const std::vector<VcaTransaction>& transactions,
                              const std::vector<std::string>& addOns, const std::vector<VcaReceipt>& receipts, SaveMode saveMode)
{
    const std::string base = Core::ServiceSettings::Get(Core::ServiceSettings::ServerUrlKey);
    const std::string salt = Core::ServiceSettings::Get(Core::ServiceSettings::VcaStateSaltKey);
    if (base.empty() || salt.empty())
        throw Runtime::InvalidOperationException("No back-end address or save-state salt is configured.");
    const VcaBackEndIdentity identity = CurrentIdentity();
    const std::string uid = WinUtils::DeviceManager::Current()->UID();
    const std::string timestamp = std::to_string(Runtime::Clock::Current()->WallTimeMs());
    const std::string_view mode = SaveModeText(saveMode);

    VcaSaveStateData data;
    data.AddOns = addOns;
    data.Receipts = receipts;
    data.Transactions = transactions;
    std::string body = data.ToJson();

    // The signature input concatenates platform, application id, uid, timestamp, balance, total
    // purchased, four reward flags as True or False, the mode text, the body and the salt; any
    // change to a part or its order gives a different sig.
    const std::string signedText = identity.Platform + identity.ApplicationId + uid + timestamp + std::to_string(account.Balance())
        + std::to_string(account.TotalPurchased()) + SignedFlag(account.PushRewarded()) + SignedFlag(account.NewsletterRewarded())
        + SignedFlag(account.TwitterFollowRewarded()) + SignedFlag(account.YoutubeSubscribeRewarded()) + std::string(mode) + body + salt;

    // E.g. platform P and application id A give the base, then VCA_STATE_PATH, then "P/A/".
    Url url("{0}{1}{2}/{3}/", base, VcaSaveStateHelper::VCA_STATE_PATH, identity.Platform, identity.ApplicationId);
    url.SetParameter("uid", uid)
        .SetParameter("timestamp", timestamp)
        .SetParameter("gcBalance", account.Balance())
        .SetParameter("gcTotalPurchased", account.TotalPurchased())
        .SetParameter("pushRewarded", account.PushRewarded())
        .SetParameter("newsletterRewarded", account.NewsletterRewarded())
        .SetParameter("fbLikeRewarded", account.FacebookLikeRewarded())
        .SetParameter("twitterFollowRewarded", account.TwitterFollowRewarded())
        .SetParameter("youtubeSubscribeRewarded", account.YoutubeSubscribeRewarded())
        .SetParameter("saveMode", mode)
        .SetParameter("sig", WinUtils::Utils::CryptoUtils::Sha1(signedText));
    return {std::move(url), identity.UserAgent, std::move(body)};
}

// "none" when the response carries no status code.
std::string StatusText(const RestResponse& response)
{
    return response.StatusCode ? std::to_string(*response.StatusCode) : std::string("none");
}

} // namespace

void VcaSaveStateHelper::SetIdentitySource(IdentitySource source)
{
    auto& holder = TheIdentity();
    std::lock_guard lock(holder.mutex);
    holder.source = std::move(source);
}

// Refuses a missing transaction, then makes the same write as SaveState.
void VcaSaveStateHelper::SaveStateChange(const VcaAccount& account, const std::optional<AddOnStock>& stock,
                                         const std::optional<VcaTransaction>& newTransaction,
                                         const std::optional<VcaReceipt>& /*receipt*/)
{
    Assert::NotNull(newTransaction, "newTransaction", "Argument '{0}' cannot be null", "newTransaction must not be null");
    SaveState(account, stock);
}

void VcaSaveStateHelper::SaveState(const VcaAccount& account, const std::optional<AddOnStock>& stock)
{
    // Account and stock go to the table in one call.
    StateTable().SetAccountAndStock(account, stock);
}

Database::VcaStateTable& VcaSaveStateHelper::StateTable() const { return StateTableOf(m_keys); }

std::optional<VcaAccount> VcaSaveStateHelper::LoadAccount() const { return StateTable().Account(); }

std::optional<AddOnStock> VcaSaveStateHelper::LoadStock() const { return StateTable().Stock(); }

void VcaSaveStateHelper::PostSendUpdateState()
{
    // The task reads the stored state before its first suspension, so on this thread.
    Runtime::Forget(SendState(m_keys, false, SaveMode::Update));
}

QCoro::Task<bool> VcaSaveStateHelper::SendState(bool skipIfNoChanges, SaveMode saveMode)
{
    // Uses the shared keys, not this helper's own.
    return SendState(Database::VcaStateTable::SharedKeys, skipIfNoChanges, saveMode);
}

QCoro::Task<bool> VcaSaveStateHelper::SendState(Keys keys, bool skipIfNoChanges, SaveMode saveMode)
{
    // Any std::exception, such as a missing identity, configuration or account, is logged at debug
    // level and turns into false.
    try {
        std::optional<VcaAccount> account = StateTableOf(keys).Account();
        std::optional<AddOnStock> stock = StateTableOf(keys).Stock();
        // With skipIfNoChanges set, nothing is sent and the result is false.
        if (skipIfNoChanges) {
            Logger::DebugT(TAG, "Not sending VCA state; no new transactions or receipts");
            co_return false;
        }
        Logger::DebugT(TAG, "Sending VCA state to backend...");
        Assert::State(account.has_value(), "There is no stored currency account.");
        // A missing stock uploads an empty add-on list; transactions and receipts go out empty.
        std::vector<std::string> addOns = stock ? stock->AddOnIds() : std::vector<std::string>();
        std::vector<VcaTransaction> transactions;
        std::vector<VcaReceipt> receipts;
        QCoro::Task<bool> send = SendToGae(std::move(*account), std::move(transactions), std::move(addOns), std::move(receipts), saveMode);
        if (!co_await send)
            co_return false;
        Logger::DebugT(TAG, "VCA state sent successfully");
        co_return true;
    } catch (const std::exception& e) {
        Logger::DebugT(TAG, e, "Cannot send VCA state to backend");
    }
    co_return false;
}

QCoro::Task<bool> VcaSaveStateHelper::SendToGae(VcaAccount account, std::vector<VcaTransaction> transactions,
                                                std::vector<std::string> addOns, std::vector<VcaReceipt> receipts, SaveMode saveMode)
{
    // The request is built here, before the first co_await, and moved into the lambda so it lives
    // until the pool runs the post.
    SaveStateRequest request = BuildRequest(account, transactions, addOns, receipts, saveMode);
    auto post = [request = std::move(request)] { return RestCall::Post(request.Address, request.UserAgent, request.Body); };
    const RestResponse response = co_await Runtime::RunOnPool(std::move(post));
    if (Parlora::ParloraSettings::IsDevel())
        Logger::DebugT(TAG, "REST response code={0}, data={1}", StatusText(response), response.ResponseData.value_or(std::string()));
    // Only exactly 200 counts; e.g. 204 or no status at all yields false.
    if (response.StatusCode == 200)
        co_return true;
    // When the response holds an exception, its text is logged instead of the body.
    const std::string message = response.Exception ? response.ExceptionText() : response.ResponseData.value_or(std::string());
    Logger::DebugT(TAG, "Error in response: code={0}, msg={1}", StatusText(response), message);
    co_return false;
}

} // namespace Veltrix::Parlora::VirtualCurrency
