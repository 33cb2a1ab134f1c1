#pragma once

#include "economy/Wardrobe/View/WardrobeCategoryItem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Veltrix::Parlora::Wardrobe::View {

// What the wardrobe's states ask of the categories list. UI thread.
class IWardrobeCategoriesView {
public:
    using CategoryItemPtr = std::shared_ptr<WardrobeCategoryItem>;
    virtual ~IWardrobeCategoriesView() = default;

    virtual void UpdateView(const std::vector<CategoryItemPtr>& categories) = 0;
    // The shown categories, sorted by position.
    virtual const std::vector<CategoryItemPtr>& Items() const = 0;
    virtual void UpdateSelectedCategory(const CategoryItemPtr& category) = 0;
    virtual void ScrollToTop() = 0;
    virtual void UpdateGoldCoinBalance(std::int32_t balance) = 0;
    virtual void HideHeader() = 0;
};

} // namespace Veltrix::Parlora::Wardrobe::View
