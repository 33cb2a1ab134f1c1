#pragma once

#include "economy/VirtualCurrency/IapPackItem.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>
#include <vector>

namespace Veltrix::Parlora::VirtualCurrency {

// One entry of the grid's pack list ("iapuPacks"): the pack id and what it holds.
struct IapPack {
    std::string Id;
    std::string ClickUrl;
    std::string Payload;
    std::vector<IapPackItem> Items;
    // Item name -> item; a later item of the same name replaces the earlier.
    std::map<std::string, IapPackItem> ItemMap;

    // Fills Items and ItemMap from the JSON array of items (null: none). Anything but a
    // list of objects is a FormatException and changes nothing.
    void SetItemsToken(const nlohmann::json& token);

    // "IapPack [id=..., clickUrl=..., payload=..., itemMap=...]".
    std::string ToString() const;
};

// Reads "id", "clickUrl", "payload" and "items" (each optional); a pack that is not an
// object, or a value of another type, throws.
void from_json(const nlohmann::json& json, IapPack& pack);

} // namespace Veltrix::Parlora::VirtualCurrency
