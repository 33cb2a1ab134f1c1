#pragma once

#include "economy/VirtualCurrency/VcaReceipt.h"
#include "economy/VirtualCurrency/VcaTransaction.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Veltrix::Parlora::VirtualCurrency {

// Body of the save-state upload: {"addons":[...],"receipts":[...],"tlogs":[...]}.
class VcaSaveStateData {
public:
    std::vector<std::string> AddOns;
    std::vector<VcaReceipt> Receipts;
    std::vector<VcaTransaction> Transactions;

    // The body text: compact JSON, members in the order above.
    std::string ToJson() const;
    std::string ToString() const;
};

} // namespace Veltrix::Parlora::VirtualCurrency
