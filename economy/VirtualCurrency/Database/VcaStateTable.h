#pragma once

#include "economy/VirtualCurrency/AddOnStock.h"
#include "economy/VirtualCurrency/Database/ITransactional.h"
#include "economy/VirtualCurrency/Database/SingleItemTable.h"
#include "economy/VirtualCurrency/VcaAccount.h"

#include <optional>

namespace Veltrix::Parlora::VirtualCurrency::Database {

// The stored state of a currency: the account and the owned add-ons, each under a key of
// the local settings ("vcaAccount" and "vcaStock" unless the currency names keys of its
// own). The transaction steps apply to both tables, and Commit stores both in one write,
// so a crash never leaves a new account beside an old stock.
// Not thread-safe: the UI thread.
class VcaStateTable : public ITransactional {
public:
    static constexpr std::string_view AccountKey = "vcaAccount";
    static constexpr std::string_view StockKey = "vcaStock";

    // Where a currency keeps its account and stock.
    struct Keys {
        std::string_view Account;
        std::string_view Stock;
        bool operator==(const Keys&) const = default;
    };
    // The food currency's keys, and those of any currency that names none of its own.
    static constexpr Keys SharedKeys{AccountKey, StockKey};

    explicit VcaStateTable(Keys keys = SharedKeys) : m_account(std::string(keys.Account)), m_stock(std::string(keys.Stock)) {}

    const std::optional<VcaAccount>& Account() const { return m_account.Item(); }
    // Stores the account at once (outside a transaction).
    void SetAccount(std::optional<VcaAccount> account) { m_account.SetItem(std::move(account)); }
    const std::optional<AddOnStock>& Stock() const { return m_stock.Item(); }
    void SetStock(std::optional<AddOnStock> stock) { m_stock.SetItem(std::move(stock)); }

    // Stores account and stock together: after a crash both are the new ones or both the
    // old. A failed write changes neither.
    void SetAccountAndStock(std::optional<VcaAccount> account, std::optional<AddOnStock> stock);

    void StartTransaction() override;
    void EndTransaction() override;
    void Commit() override;
    void Rollback() override;

private:
    SingleItemTable<VcaAccount> m_account;
    SingleItemTable<AddOnStock> m_stock;
};

} // namespace Veltrix::Parlora::VirtualCurrency::Database
