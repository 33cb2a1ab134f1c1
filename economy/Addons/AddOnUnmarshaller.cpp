/*
 * Turns a grid's store inventory JSON into lookup maps. Categories must be read first:
 * UnmarshallAddOns links each add-on to the category objects in the map it is given, so that map
 * should come from UnmarshallCategories on the same grid. Withdrawn ids come back as a sorted set.
 */
#include "economy/Addons/AddOnUnmarshaller.h"

#include "platform/Utils/JsonExtensions.h"
#include "platform/WinUtils/Log/Logger.h"

#include <nlohmann/json.hpp>

namespace Veltrix::Parlora::Addons {

using Veltrix::Utils::JsonExtensions;
using WinUtils::Log::Logger;

AddOnUnmarshaller::CategoryMap AddOnUnmarshaller::UnmarshallCategories(const nlohmann::json& grid)
{
    CategoryMap categories;
    for (const auto& token : JsonExtensions::ParseProperty<std::vector<nlohmann::json>>(grid, "storeInventory.categories")) {
        auto category = std::make_shared<AddOnCategory>(token.get<AddOnCategory>());
        // Assigning by id means a repeated category id keeps the last entry, and the earlier
        // object is dropped from the map.
        categories[category->Id] = std::move(category);
    }
    if (categories.empty())
        Logger::WarnT(TAG, "No addon categories found");
    return categories;
}

AddOnUnmarshaller::AddOnMap AddOnUnmarshaller::UnmarshallAddOns(const nlohmann::json& grid, const CategoryMap& categories)
{
    AddOnMap addOns;
    for (const auto& token : JsonExtensions::ParseProperty<std::vector<nlohmann::json>>(grid, "storeInventory.addOns")) {
        auto addOn = std::make_shared<AddOn>();
        from_json(token, *addOn);
        // An unknown id is only logged. The add-on keeps it in Categories() but gets no
        // CategoryMap() entry, so the two can differ in size.
        for (const std::string& id : *addOn->Categories()) {
            if (const auto category = categories.find(id); category != categories.end())
                (*addOn->CategoryMap())[id] = category->second;
            else
                Logger::WarnT(TAG, "Category '{0}' does not exist", id);
        }
        if (addOn->CategoryMap()->empty())
            Logger::WarnT(TAG, "Addon '{0}' does not have a category", addOn->Id());
        addOns[addOn->Id()] = std::move(addOn);
    }
    if (addOns.empty())
        Logger::WarnT(TAG, "No addons found");
    return addOns;
}

std::set<std::string> AddOnUnmarshaller::UnmarshallWithdrawns(const nlohmann::json& grid)
{
    const auto ids = JsonExtensions::ParseProperty<std::vector<std::string>>(grid, "storeInventory.withdrawnAddOnIds");
    // Building a set drops duplicate ids.
    return {ids.begin(), ids.end()};
}

} // namespace Veltrix::Parlora::Addons
