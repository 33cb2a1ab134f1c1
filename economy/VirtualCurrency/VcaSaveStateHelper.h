#pragma once

#include "economy/VirtualCurrency/AddOnStock.h"
#include "economy/VirtualCurrency/Database/VcaStateTable.h"
#include "economy/VirtualCurrency/SaveMode.h"
#include "economy/VirtualCurrency/VcaAccount.h"
#include "economy/VirtualCurrency/VcaBackEndIdentity.h"
#include "economy/VirtualCurrency/VcaReceipt.h"
#include "economy/VirtualCurrency/VcaTransaction.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::Parlora::VirtualCurrency {

// Connects a currency manager with the currency store and the back end: stores the
// account and the owned add-ons after every change (under the currency's keys), loads the
// stored account, and uploads the stored state in a signed POST.
//
// The upload goes to the back end's base (service setting "ServerUrl") followed by
// VCA_STATE_PATH, the platform and the application id. Its "sig" is the SHA-1 of the
// platform, application id, device UID, timestamp, balance, total purchased, the push,
// newsletter, Twitter-follow and YouTube-subscribe flags ("True"/"False"), the mode text,
// the body and the salt (service setting "VcaStateSalt"). The Facebook-like flag is sent
// but not signed. Without a base, a salt or the app's identity nothing is sent.
//
// Store operations run on the caller's thread (the UI thread). An upload reads the stored
// state on the calling thread, posts from the pool and logs its outcome on the UI thread;
// it uses nothing of the helper, which may be destroyed meanwhile.
class VcaSaveStateHelper {
public:
    static constexpr std::string_view TAG = "VcaSaveStateHelper";
    static constexpr std::string_view VCA_STATE_PATH = "/rest/parlora/v1/vca/save-state-v2/";

    using IdentitySource = std::function<std::optional<VcaBackEndIdentity>()>;

    using Keys = Database::VcaStateTable::Keys;

    // A helper that keeps the state under `keys` (texts that live as long as the
    // program); the shared keys by default.
    explicit VcaSaveStateHelper(Keys keys = Database::VcaStateTable::SharedKeys) : m_keys(keys) {}
    virtual ~VcaSaveStateHelper() = default;

    // Installs where uploads read the app's back-end identity (the app does so once at
    // start-up; null removes it). Any thread.
    static void SetIdentitySource(IdentitySource source);

    // Stores account and stock together (a crash keeps both old or both new). The
    // transaction is required ("newTransaction must not be null"); it and the receipt are
    // not stored.
    void SaveStateChange(const VcaAccount& account, const std::optional<AddOnStock>& stock,
                         const std::optional<VcaTransaction>& newTransaction, const std::optional<VcaReceipt>& receipt);
    // The same without a transaction.
    void SaveState(const VcaAccount& account, const std::optional<AddOnStock>& stock);
    // The stored account, or none.
    std::optional<VcaAccount> LoadAccount() const;
    // The stored stock, or none.
    std::optional<AddOnStock> LoadStock() const;

    // Starts an upload of this currency's stored state in mode Update and returns at once.
    void PostSendUpdateState();
    // Uploads the state stored under `keys` (the shared keys when not given); true when
    // the back end took it (status 200). With skipIfNoChanges nothing is sent (false).
    // Failures are logged, never thrown.
    static QCoro::Task<bool> SendState(bool skipIfNoChanges, SaveMode saveMode);
    static QCoro::Task<bool> SendState(Keys keys, bool skipIfNoChanges, SaveMode saveMode);
    // Builds and posts the request (see the class comment); true on status 200. Throws
    // when the request cannot be built (no base, salt or identity).
    static QCoro::Task<bool> SendToGae(VcaAccount account, std::vector<VcaTransaction> transactions,
                                       std::vector<std::string> addOns, std::vector<VcaReceipt> receipts, SaveMode saveMode);

private:
    Database::VcaStateTable& StateTable() const;

    Keys m_keys;
};

} // namespace Veltrix::Parlora::VirtualCurrency
