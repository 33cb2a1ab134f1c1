#pragma once

#include "economy/VirtualCurrency/AddOnStock.h"
#include "economy/VirtualCurrency/Database/ITransactional.h"
#include "economy/VirtualCurrency/Database/SingleItemTable.h"
#include "economy/VirtualCurrency/VcaAccount.h"

#include <optional>

namespace Veltrix::Parlora::VirtualCurrency::Database {

// The stored state of a currency: the account ("vcaAccount") and the owned add-ons
// ("vcaStock"). The transaction steps apply to both tables, and Commit stores both in one
// write, so a crash never leaves a new account beside an old stock.
// Not thread-safe: the UI thread.
class VcaStateTable : public ITransactional {
public:
    static constexpr std::string_view AccountKey = "vcaAccount";
    static constexpr std::string_view StockKey = "vcaStock";

    VcaStateTable() = default;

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
    SingleItemTable<VcaAccount> m_account{std::string(AccountKey)};
    SingleItemTable<AddOnStock> m_stock{std::string(StockKey)};
};

} // namespace Veltrix::Parlora::VirtualCurrency::Database
