#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace Veltrix::Parlora::VirtualCurrency {

// One currency inside a grid pack: its item name ("coins" for gold coins), the amount and
// the text shown for it.
struct IapPackItem {
    std::string Name;
    std::int32_t Amount = 0;
    std::string AmountText;

    // "IapPackItem [name=..., amount=..., amountText=...]".
    std::string ToString() const;
};

// Reads "name", "amount" and "amountText" (each optional); a value of another type throws.
void from_json(const nlohmann::json& json, IapPackItem& item);

} // namespace Veltrix::Parlora::VirtualCurrency
