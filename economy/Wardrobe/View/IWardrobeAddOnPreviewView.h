#pragma once

#include "economy/Wardrobe/View/WardrobeAddOnItem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Veltrix::Parlora::Wardrobe::View {

// What the preview state asks of the add-on preview. UI thread.
class IWardrobeAddOnPreviewView {
public:
    using AddOnItemPtr = std::shared_ptr<WardrobeAddOnItem>;
    virtual ~IWardrobeAddOnPreviewView() = default;

    // Shows the add-ons, opened on `item` (the first when null or not listed).
    virtual void UpdateView(const std::vector<AddOnItemPtr>& items, const AddOnItemPtr& item) = 0;
    virtual void UpdateGoldCoinBalance(std::int32_t balance) = 0;
    virtual void AddItemView(const AddOnItemPtr& item) = 0;
    virtual void RemoveItemView(const AddOnItemPtr& item) = 0;
    virtual void UpdateItemView(const AddOnItemPtr& item) = 0;
};

} // namespace Veltrix::Parlora::Wardrobe::View
