#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Parlora::VirtualCurrency {

// One change of a balance: its type, what it concerns (a pack or an add-on id), the signed
// amount and the balance after it. JSON members: "Type", "Id", "id" (the pack or add-on
// id), "Price", "ts" (milliseconds since the Unix epoch) and "Balance".
class VcaTransaction {
public:
    static constexpr std::string_view TYPE_CLIMBER_GOT_GOLD_COINS = "climberGotCoins";
    static constexpr std::string_view TYPE_PURCHASE_GOLD_COINS = "gc";
    static constexpr std::string_view TYPE_PURCHASE_ADDON_WITH_DISCOUNT = "addon-d";
    static constexpr std::string_view TYPE_PURCHASE_ADDON_AT_FULL_PRICE = "addon-p";
    static constexpr std::string_view TYPE_RECYCLE_ADDON_AT_RECYCLED_PRICE = "addon-r";
    static constexpr std::string_view TYPE_RECYCLE_ADDON_AT_FULL_PRICE = "addon-rf";
    static constexpr std::string_view TYPE_LOCKED_ADDON_AT_RECYCLED_PRICE = "addon-l";
    static constexpr std::string_view TYPE_LOCKED_ADDON_AT_FULL_PRICE = "addon-lf";

    // The identifier every record is created with.
    static constexpr std::string_view EmptyId = "00000000-0000-0000-0000-000000000000";

    VcaTransaction() = default;
    // Stamped with the current wall time.
    VcaTransaction(std::string type, std::string vcaId, std::int32_t price, std::optional<std::int32_t> balance);

    std::string Type;
    std::string Id{EmptyId};
    std::string VcaId;
    std::int32_t Price = 0;
    std::int64_t Timestamp = 0;
    std::optional<std::int32_t> Balance;

    std::string ToString() const;
    bool operator==(const VcaTransaction&) const = default;
};

void to_json(nlohmann::ordered_json& json, const VcaTransaction& transaction);
void from_json(const nlohmann::json& json, VcaTransaction& transaction);

} // namespace Veltrix::Parlora::VirtualCurrency
