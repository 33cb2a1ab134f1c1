#pragma once

#include <cstdint>
#include <string>

namespace Veltrix::Parlora::Addons {

// A store category that lists add-ons. So far the record only; reading it from the grid
// comes with the catalogue reader.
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
};

} // namespace Veltrix::Parlora::Addons
