#pragma once

#include "economy/VirtualCurrency/Database/Table.h"
#include "economy/VirtualCurrency/VcaReceipt.h"

namespace Veltrix::Parlora::VirtualCurrency::Database {

// The stored receipts ("vcaReceiptTable"). Nothing writes it yet: uploads send an empty
// receipt list.
class VcaReceiptTable : public Table<VcaReceipt> {
public:
    static constexpr std::string_view TableKey = "vcaReceiptTable";

    VcaReceiptTable() : Table(std::string(TableKey)) {}
};

} // namespace Veltrix::Parlora::VirtualCurrency::Database
