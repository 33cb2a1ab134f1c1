/*
 * Turns the upload body into its JSON text and its log text.
 */
#include "economy/VirtualCurrency/VcaSaveStateData.h"

namespace Veltrix::Parlora::VirtualCurrency {

namespace {

// Strings are joined as they are and other items by their ToString, e.g. {"a","b"} gives "[a, b]"
// and an empty list "[]".
template <typename T>
std::string ListText(const std::vector<T>& items)
{
    std::string text = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += ", ";
        if constexpr (std::is_same_v<T, std::string>)
            text += items[i];
        else
            text += items[i].ToString();
    }
    return text + "]";
}

} // namespace

std::string VcaSaveStateData::ToJson() const
{
    // ordered_json keeps insertion order, so the body's members come out as addons, receipts,
    // tlogs.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["addons"] = AddOns;
    json["receipts"] = Receipts;
    json["tlogs"] = Transactions;
    return json.dump();
}

std::string VcaSaveStateData::ToString() const
{
    return "VcaSaveStateData [addOns=" + ListText(AddOns) + ", receipts=" + ListText(Receipts) + ", transactions="
        + ListText(Transactions) + "]";
}

} // namespace Veltrix::Parlora::VirtualCurrency
