/*
 * Keeps an account's owned add-on ids as a duplicate-free list in the order they joined, and
 * converts it to and from a JSON array. The constructor and from_json both add through Add, so
 * they share its rules against empty and repeated ids.
 */
#include "economy/VirtualCurrency/AddOnStock.h"

#include "economy/VirtualCurrency/JsonFields.h"

#include <algorithm>
#include <stdexcept>

namespace Veltrix::Parlora::VirtualCurrency {

AddOnStock::AddOnStock(const std::vector<std::string>& addOnIds)
{
    for (const std::string& id : addOnIds)
        Add(id);
}

bool AddOnStock::Contains(std::string_view addOnId) const
{
    return std::find(m_addOnIds.begin(), m_addOnIds.end(), addOnId) != m_addOnIds.end();
}

bool AddOnStock::Add(std::string addOnId)
{
    if (addOnId.empty() || Contains(addOnId))
        return false;
    m_addOnIds.push_back(std::move(addOnId));
    return true;
}

bool AddOnStock::Remove(std::string_view addOnId)
{
    const auto it = std::find(m_addOnIds.begin(), m_addOnIds.end(), addOnId);
    if (it == m_addOnIds.end())
        return false;
    m_addOnIds.erase(it);
    return true;
}

void to_json(nlohmann::ordered_json& json, const AddOnStock& stock) { json = stock.AddOnIds(); }

void from_json(const nlohmann::json& json, AddOnStock& stock)
{
    if (!json.is_array())
        throw std::invalid_argument("add-on stock is not a JSON array");
    // Reading into a fresh stock and moving it in only at the end means a throw on a non-text
    // entry leaves the caller's stock as it was; for example ["a", null, "a", ""] reads as ["a"].
    AddOnStock read;
    for (const nlohmann::json& entry : json) {
        if (!entry.is_null())
            read.Add(JsonFields::As<std::string>(entry, "add-on id"));
    }
    stock = std::move(read);
}

} // namespace Veltrix::Parlora::VirtualCurrency
