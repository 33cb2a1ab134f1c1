#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace Veltrix::Parlora::Addons {

// A store category that lists add-ons, read from the grid's catalogue.
struct AddOnCategory {
    // The owned-items category the add-on manager keeps.
    static constexpr const char* MY_ITEMS_CATEGORY_ID = "myitems";
    // Add-ons in this category are consumable.
    static constexpr const char* DRINKS_CATEGORY_ID = "drinks";

    std::string Id;
    std::string Description;
    std::int32_t Position = 0;
    std::string Folder;
    std::string IconUrl;
    bool IsHidden = false;
    bool ShowIndexList = false;

    // "AddOnCategory [id=..., folder=..., description=..., position=..., iconUrl=...,
    // hidden=..., showIndexList=...]" for log lines.
    std::string ToString() const;
};

// "categoryId" gives Id and "categoryFolder" Folder; every other key matches its field's
// name regardless of case. Throws Runtime::FormatException for a value of another kind.
void from_json(const nlohmann::json& json, AddOnCategory& category);

} // namespace Veltrix::Parlora::Addons
