#pragma once

#include "economy/VirtualCurrency/Database/VcaReceiptTable.h"
#include "economy/VirtualCurrency/Database/VcaStateTable.h"
#include "economy/VirtualCurrency/Database/VcaTransactionTable.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Veltrix::Parlora::VirtualCurrency::Database {

// The currency store of the process: its tables, each kept under its own key of the
// local settings. A currency keeps its account and stock under the shared keys or, so
// that two currencies can run side by side, under keys of its own.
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
    // The state under the shared keys.
    VcaStateTable& StateTable() { return m_stateTable; }
    // The state under `keys`, read from the settings on first use.
    VcaStateTable& StateTable(const VcaStateTable::Keys& keys);

private:
    VcaTransactionTable m_transactionTable;
    VcaReceiptTable m_receiptTable;
    VcaStateTable m_stateTable;
    std::mutex m_ownKeysMutex;
    // By account key.
    std::map<std::string, std::unique_ptr<VcaStateTable>, std::less<>> m_ownKeyTables;
};

} // namespace Veltrix::Parlora::VirtualCurrency::Database
