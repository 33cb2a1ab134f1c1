#include "economy/VirtualCurrency/IapPack.h"

#include "platform/Utils/JsonExtensions.h"

namespace Veltrix::Parlora::VirtualCurrency {

using Veltrix::Utils::JsonExtensions;

void IapPack::SetItemsToken(const nlohmann::json& token)
{
    Items = JsonExtensions::AsList<IapPackItem>(token);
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
    pack.Id = JsonExtensions::ParseProperty<std::string>(json, "id");
    pack.ClickUrl = JsonExtensions::ParseProperty<std::string>(json, "clickUrl");
    pack.Payload = JsonExtensions::ParseProperty<std::string>(json, "payload");
    pack.SetItemsToken(JsonExtensions::ParseProperty<nlohmann::json>(json, "items"));
}

} // namespace Veltrix::Parlora::VirtualCurrency
