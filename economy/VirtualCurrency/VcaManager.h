#pragma once

#include "economy/VirtualCurrency/AddOnStock.h"
#include "economy/VirtualCurrency/VcaAccount.h"
#include "economy/VirtualCurrency/VcaReceipt.h"
#include "economy/VirtualCurrency/VcaSaveStateHelper.h"
#include "economy/VirtualCurrency/VcaTransaction.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Parlora::Addons {
class AddOn;
}

namespace Veltrix::Parlora::VirtualCurrency {

// The manager of one virtual currency: owns its account and, when the app has add-ons,
// the add-ons it owns. Every change of the balance goes through it and is stored (account
// and stock in one write) before VCA_BALANCE_CHANGED is fired, so a listener always reads
// a stored balance and a crash keeps either the whole change or none of it. A change
// whose store write fails leaves the manager as it was: it throws, except for an add-on
// booking, which returns false.
//
// A currency derives from it, supplies CreateNewOfflineAccount and CreateNewAccount, and
// calls Initialize() at the end of its own constructor (the virtual calls of set-up reach
// the derived class only once it exists).
//
// Not thread-safe: every caller runs on the UI thread.
class VcaManager {
public:
    static constexpr std::string_view TAG = "VcaManager";

    virtual ~VcaManager() = default;
    VcaManager(const VcaManager&) = delete;
    VcaManager& operator=(const VcaManager&) = delete;

    // The current account; none until set up.
    const std::optional<VcaAccount>& Account() const { return account; }
    std::int32_t Balance() const { return account ? account->Balance() : 0; }
    // The owned add-ons; none unless the app has add-ons.
    const std::optional<VirtualCurrency::AddOnStock>& AddOnStock() const { return addOnStock; }
    VcaSaveStateHelper& SaveStateHelper() const { return *saveStateHelper; }
    bool HasAddons() const { return hasAddons; }
    // The account exists and, with add-ons, the stock too.
    bool IsReady() const;

    // The account becomes the stored one or, when none is stored, a new offline account;
    // with add-ons, the stock the stored one or an empty one. Stores nothing. Does nothing
    // once Setup has run.
    void SetupOffline();
    // Once per process: the account becomes the stored online account, or one made from
    // the grid (an offline account is replaced, keeping its balance when that is higher
    // and every reward flag it has set), the stock the stored one or the grid's
    // "storeInventory.balanceAndStock.addOnStock"; then both are stored.
    void Setup(const nlohmann::json& grid);
    // Stores account and stock (when the app has no add-ons or the stock exists).
    void SaveAccountAndAddons();
    // Uploads the stored state; returns at once.
    void SendChangesToBackend();

    // A further change of the account that is stored in the same write as a balance
    // change, such as a one-time reward flag set with its credit: after a crash the flag
    // and the credit are both there or both not.
    using AccountChange = std::function<void(VcaAccount&)>;

    // Credits free currency. An empty pack id is an ArgumentNullException; a receipt is
    // kept with the change when receiptData has text.
    void GotFreeCurrency(const std::string& transactionType, const std::string& packId,
                         const std::optional<std::string>& receiptData, std::int32_t amount,
                         const AccountChange& alsoChange = {});
    // Takes currency back; the balance may become negative. Needs a pack id and
    // amount > 0 (InvalidOperationException "Must take away > 0 currency").
    void TakeAwayFreeCurrency(const std::string& transactionType, const std::string& packId, std::int32_t amount,
                              const AccountChange& alsoChange = {});
    // Adds a signed amount. With a pack id (which must have text) the change is recorded
    // as a transaction; fires the balance event only when fireEvent is set.
    void AdjustCurrency(const std::string& transactionType, const std::optional<std::string>& packId, std::int32_t amount,
                        bool fireEvent);
    // Spends amount (> 0, otherwise InvalidOperationException "Consume amount must be
    // more than 0") when the manager is ready and the balance covers it.
    bool RequestConsumeCurrency(const std::string& transactionType, std::int32_t amount, bool fireEvent);

    // An add-on with a negative price is refused (false, logged) by this and by the three
    // operations below, which then change nothing. Those three return whether they stored
    // a change: one that the store refuses (a full disk, which the store tells the user
    // of) is logged, and the account and stock stay the stored ones.
    bool HasEnoughCurrencyToBuy(const Addons::AddOn& addOn) const;
    // Pays the add-on's price (callers check HasEnoughCurrencyToBuy first); a
    // non-consumable add-on joins the stock. Uploads the new state.
    bool BuyAddOnAtFullPrice(const Addons::AddOn& addOn);
    // Pays back the add-on's return price and takes it out of the stock. Uploads. With
    // add-ons, an add-on missing from the stock is logged and changes nothing.
    bool SellAddOnAtDiscountPrice(const Addons::AddOn& addOn);
    // Pays back the add-on's full price and takes it out of the stock; with add-ons, only
    // when the stock holds it.
    bool WithdrawAddOnAtFullPrice(const Addons::AddOn& addOn);

protected:
    VcaManager();
    // Creates the save-state helper and runs SetupOffline; the derived constructor's last
    // step.
    void Initialize();

    // A new save-state helper for this currency.
    virtual std::unique_ptr<VcaSaveStateHelper> GetSaveStateHelper();
    // The account to use when nothing is stored and the grid is not known yet.
    virtual VcaAccount CreateNewOfflineAccount() = 0;
    // An online account made from the grid.
    virtual VcaAccount CreateNewAccount(const nlohmann::json& grid) = 0;
    // Fires VCA_BALANCE_CHANGED with the current and the given old balance, on this thread.
    virtual void FireBalanceChangeEvent(std::int32_t oldBalance);

private:
    // Stores the new state (with its transaction, when there is one), then makes it current.
    void Commit(VcaAccount newAccount, std::optional<VirtualCurrency::AddOnStock> newStock,
                const std::optional<VcaTransaction>& transaction, const std::optional<VcaReceipt>& receipt = std::nullopt);
    VcaAccount& RequireAccount();
    enum class StockChange { None, Add, Remove };
    // One add-on booking: the balance change, the stock change, its transaction stored,
    // the analytics report of reportedAmount, the upload when asked, the balance event.
    // False when nothing was stored.
    bool ChangeForAddOn(std::string_view type, const Addons::AddOn& addOn, std::int32_t balanceChange,
                        std::int32_t reportedAmount, StockChange stockChange, bool upload);

    bool initialized = false;
    std::optional<VcaAccount> account;
    std::unique_ptr<VcaSaveStateHelper> saveStateHelper;
    std::optional<VirtualCurrency::AddOnStock> addOnStock;
    const bool hasAddons;
};

} // namespace Veltrix::Parlora::VirtualCurrency
