/*
 * Makes the account and stock tables act as one. Transaction steps go to both, and Commit writes
 * both pending values in a single settings call.
 */
#include "economy/VirtualCurrency/Database/VcaStateTable.h"

namespace Veltrix::Parlora::VirtualCurrency::Database {

void VcaStateTable::SetAccountAndStock(std::optional<VcaAccount> account, std::optional<AddOnStock> stock)
{
    // Inside the transaction each SetItem only marks a commit as wanted, so nothing is stored
    // until Commit writes both together.
    StartTransaction();
    try {
        m_account.SetItem(std::move(account));
        m_stock.SetItem(std::move(stock));
        Commit();
    } catch (...) {
        // EndTransaction runs on failure too, so both tables leave transaction mode; a failed
        // Commit has already reloaded their items.
        EndTransaction();
        throw;
    }
    EndTransaction();
}

void VcaStateTable::StartTransaction()
{
    m_account.StartTransaction();
    m_stock.StartTransaction();
}

void VcaStateTable::EndTransaction()
{
    m_account.EndTransaction();
    m_stock.EndTransaction();
}

void VcaStateTable::Commit()
{
    // Both tables live in the same settings container: one write stores both.
    try {
        m_account.Data()->SetItems({m_account.PendingWrite(), m_stock.PendingWrite()});
    } catch (...) {
        m_account.ReloadItems();
        m_stock.ReloadItems();
        throw;
    }
    m_account.Committed();
    m_stock.Committed();
}

void VcaStateTable::Rollback()
{
    m_account.Rollback();
    m_stock.Rollback();
}

} // namespace Veltrix::Parlora::VirtualCurrency::Database
