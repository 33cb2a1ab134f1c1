#pragma once

#include "economy/VirtualCurrency/Database/TableBase.h"

#include <vector>

namespace Veltrix::Parlora::VirtualCurrency::Database {

// A stored list of records, empty by default.
template <typename T>
class Table : public TableBase<std::vector<T>> {
public:
    explicit Table(std::string key) : TableBase<std::vector<T>>(std::move(key), {}) {}

    // The list as last stored.
    const std::vector<T>& LoadAll()
    {
        this->ReloadItems();
        return this->Items();
    }
};

} // namespace Veltrix::Parlora::VirtualCurrency::Database
