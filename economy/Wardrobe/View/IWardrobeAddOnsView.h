#pragma once

#include "economy/Wardrobe/View/WardrobeAddOnItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Veltrix::Parlora::Wardrobe::View {

// What the wardrobe's states and page ask of a list of add-ons (the add-ons list and the
// preview share the item operations). UI thread.
class IWardrobeAddOnsView {
public:
    using AddOnItemPtr = std::shared_ptr<WardrobeAddOnItem>;
    virtual ~IWardrobeAddOnsView() = default;

    virtual void UpdateView(const std::string& title, const std::vector<AddOnItemPtr>& addOns) = 0;
    virtual void ScrollToTop() = 0;
    virtual void UpdateGoldCoinBalance(std::int32_t balance) = 0;
    virtual void AddItemView(const AddOnItemPtr& item) = 0;
    virtual void RemoveItemView(const AddOnItemPtr& item) = 0;
    virtual void UpdateItemView(const AddOnItemPtr& item) = 0;
};

} // namespace Veltrix::Parlora::Wardrobe::View
