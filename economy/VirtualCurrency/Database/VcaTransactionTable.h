#pragma once

#include "economy/VirtualCurrency/Database/Table.h"
#include "economy/VirtualCurrency/VcaTransaction.h"

namespace Veltrix::Parlora::VirtualCurrency::Database {

// The stored transaction records ("vcaTransactionTable"). Nothing writes it yet: uploads
// send an empty transaction list.
class VcaTransactionTable : public Table<VcaTransaction> {
public:
    static constexpr std::string_view TableKey = "vcaTransactionTable";

    VcaTransactionTable() : Table(std::string(TableKey)) {}
};

} // namespace Veltrix::Parlora::VirtualCurrency::Database
