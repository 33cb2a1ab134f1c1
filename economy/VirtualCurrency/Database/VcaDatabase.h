#pragma once

#include "economy/VirtualCurrency/Database/VcaReceiptTable.h"
#include "economy/VirtualCurrency/Database/VcaStateTable.h"
#include "economy/VirtualCurrency/Database/VcaTransactionTable.h"

#include <memory>
#include <string_view>

namespace Veltrix::Parlora::VirtualCurrency::Database {

// The currency store of the process: its tables, each kept under its own key of the
// local settings. Every currency manager loads from and saves to the same account and
// stock.
//
// Created on first use from the current local settings; tests replace it (or drop it, so
// that the next use reads the settings again, as a restarted app would). The tables are
// used from the UI thread.
class VcaDatabase {
public:
    static constexpr std::string_view Tag = "VcaDatabase";

    static std::shared_ptr<VcaDatabase> Instance();
    static void SetInstance(std::shared_ptr<VcaDatabase> database);

    VcaTransactionTable& TransactionTable() { return m_transactionTable; }
    VcaReceiptTable& ReceiptTable() { return m_receiptTable; }
    VcaStateTable& StateTable() { return m_stateTable; }

private:
    VcaTransactionTable m_transactionTable;
    VcaReceiptTable m_receiptTable;
    VcaStateTable m_stateTable;
};

} // namespace Veltrix::Parlora::VirtualCurrency::Database
