/*
 * Turns one catalogue entry into an AddOnCategory, and the category into a log line. from_json
 * first copies every key under its lowercased name, so the field lookups that follow match keys
 * regardless of case. ToString spells both flags as True or False.
 */
#include "economy/Addons/AddOnCategory.h"

#include "platform/Utils/JsonExtensions.h"
#include "runtime/Exceptions.h"

#include <nlohmann/json.hpp>

#include <QString>

namespace Veltrix::Parlora::Addons {

using Veltrix::Utils::JsonExtensions;

std::string AddOnCategory::ToString() const
{
    return "AddOnCategory [id=" + Id + ", folder=" + Folder + ", description=" + Description
           + ", position=" + std::to_string(Position) + ", iconUrl=" + IconUrl + ", hidden=" + (IsHidden ? "True" : "False")
           + ", showIndexList=" + (ShowIndexList ? "True" : "False") + "]";
}

void from_json(const nlohmann::json& json, AddOnCategory& category)
{
    if (!json.is_object())
        throw Runtime::FormatException("A category must be a JSON object");
    // Keys that differ only in case collapse into one entry here, and whichever of them is copied
    // last wins.
    nlohmann::json byName = nlohmann::json::object();
    for (const auto& [key, token] : json.items())
        byName[QString::fromStdString(key).toLower().toStdString()] = token;
    // Lookup names must be all lowercase, as the copied keys are; a mixed-case name here would
    // never match a key.
    category.Id = JsonExtensions::ParseProperty<std::string>(byName, "categoryid");
    category.Description = JsonExtensions::ParseProperty<std::string>(byName, "description");
    category.Position = JsonExtensions::ParseProperty<std::int32_t>(byName, "position");
    category.Folder = JsonExtensions::ParseProperty<std::string>(byName, "categoryfolder");
    category.IconUrl = JsonExtensions::ParseProperty<std::string>(byName, "iconurl");
    category.IsHidden = JsonExtensions::ParseProperty<bool>(byName, "ishidden");
    category.ShowIndexList = JsonExtensions::ParseProperty<bool>(byName, "showindexlist");
}

} // namespace Veltrix::Parlora::Addons
