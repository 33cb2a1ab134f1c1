/*
 * Reads one grid pack from JSON and keeps its items both as a list and as a map keyed by name.
 * from_json fills the text fields first and then hands the items to SetItemsToken. ToString
 * renders the map for logs.
 */
#include "economy/VirtualCurrency/IapPack.h"

#include "platform/Utils/JsonExtensions.h"
#include "runtime/Exceptions.h"

#include <nlohmann/json.hpp>

namespace Veltrix::Parlora::VirtualCurrency {

using Veltrix::Utils::JsonExtensions;

void IapPack::SetItemsToken(const nlohmann::json& token)
{
    // Null is accepted as no items: a null value has size 0 and iterating it yields nothing, so
    // the loop below produces an empty list.
    if (!token.is_null() && !token.is_array())
        throw Runtime::FormatException("The items of an IAP pack are a JSON " + std::string(token.type_name()) + ", not a list.");
    std::vector<IapPackItem> items;
    items.reserve(token.size());
    for (const nlohmann::json& entry : token) {
        if (!entry.is_object())
            throw Runtime::FormatException("Item " + std::to_string(items.size()) + " of an IAP pack is a JSON "
                                           + std::string(entry.type_name()) + ", not an object.");
        items.push_back(entry.get<IapPackItem>());
    }
    Items = std::move(items);
    // The map is rebuilt from scratch, and insert_or_assign makes the last duplicate win. For
    // example, coins=5 followed by coins=9 maps "coins" to 9, while Items keeps both entries.
    ItemMap.clear();
    for (const IapPackItem& item : Items)
        ItemMap.insert_or_assign(item.Name, item);
}

std::string IapPack::ToString() const
{
    std::string items;
    for (const auto& [name, item] : ItemMap)
        items += (items.empty() ? "" : ", ") + name + "=" + item.ToString();
    return "IapPack [id=" + Id + ", clickUrl=" + ClickUrl + ", payload=" + Payload + ", itemMap={" + items + "}]";
}

void from_json(const nlohmann::json& json, IapPack& pack)
{
    if (!json.is_object())
        throw Runtime::FormatException("An IAP pack is a JSON " + std::string(json.type_name()) + ", not an object.");
    pack.Id = JsonExtensions::ParseProperty<std::string>(json, "id");
    pack.ClickUrl = JsonExtensions::ParseProperty<std::string>(json, "clickUrl");
    pack.Payload = JsonExtensions::ParseProperty<std::string>(json, "payload");
    // Read in place: a copy of a deeply nested member would recurse once per level.
    if (const auto items = json.find("items"); items != json.end())
        pack.SetItemsToken(*items);
    else
        pack.SetItemsToken(nullptr);
}

} // namespace Veltrix::Parlora::VirtualCurrency
