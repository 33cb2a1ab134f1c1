#pragma once

#include "economy/Addons/AddOn.h"
#include "economy/Addons/AddOnCategory.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace Veltrix::Parlora::Addons {

// Reads the store catalogue of a grid: categories, add-ons and withdrawn add-on ids. A
// later entry of a repeated id replaces the earlier one. An entry of the wrong kind
// throws Runtime::FormatException (or the JSON reader's error). Any thread.
class AddOnUnmarshaller {
public:
    AddOnUnmarshaller() = delete;

    static constexpr const char* TAG = "AddOnUnmarshaller";

    using CategoryMap = std::map<std::string, std::shared_ptr<AddOnCategory>>;
    using AddOnMap = std::map<std::string, std::shared_ptr<AddOn>>;

    // "storeInventory.categories" by category id.
    static CategoryMap UnmarshallCategories(const nlohmann::json& grid);
    // "storeInventory.addOns" by add-on id, each given the known categories it lists (an
    // add-on without any is logged and kept).
    static AddOnMap UnmarshallAddOns(const nlohmann::json& grid, const CategoryMap& categories);
    // "storeInventory.withdrawnAddOnIds"; empty when missing.
    static std::set<std::string> UnmarshallWithdrawns(const nlohmann::json& grid);
};

} // namespace Veltrix::Parlora::Addons
