#pragma once

#include "economy/VirtualCurrency/VcaTransaction.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Veltrix::Parlora::VirtualCurrency {

// The receipt text that came with a change. JSON members "Id" and "ReceiptData".
class VcaReceipt {
public:
    std::string Id{VcaTransaction::EmptyId};
    std::string ReceiptData;

    std::string ToString() const { return "VcaReceipt [id=" + Id + ", receiptData=" + ReceiptData + "]"; }
    bool operator==(const VcaReceipt&) const = default;
};

void to_json(nlohmann::ordered_json& json, const VcaReceipt& receipt);
void from_json(const nlohmann::json& json, VcaReceipt& receipt);

} // namespace Veltrix::Parlora::VirtualCurrency
