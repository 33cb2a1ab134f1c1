#pragma once

#include "economy/VirtualCurrency/Database/TableBase.h"

#include <optional>

namespace Veltrix::Parlora::VirtualCurrency::Database {

// One stored record, or none (stored as "null"), which is the default.
template <typename T>
class SingleItemTable : public TableBase<std::optional<T>> {
public:
    explicit SingleItemTable(std::string key) : TableBase<std::optional<T>>(std::move(key), std::nullopt) {}

    const std::optional<T>& Item() const { return this->Items(); }
    // Replaces the record and stores it (at once outside a transaction).
    void SetItem(std::optional<T> item)
    {
        this->SetItems(std::move(item));
        this->RequestCommit();
    }
};

} // namespace Veltrix::Parlora::VirtualCurrency::Database
