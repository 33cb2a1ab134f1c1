#pragma once

#include "economy/Addons/AddOnCategory.h"
#include "economy/Wardrobe/View/IWardrobeItem.h"

#include <memory>

namespace Veltrix::Parlora::Addons {
class StoreInventory;
}

namespace Veltrix::Parlora::Wardrobe::View {

// A category as the wardrobe lists it.
class WardrobeCategoryItem : public IWardrobeItem {
public:
    WardrobeCategoryItem(std::shared_ptr<Addons::AddOnCategory> category, Addons::StoreInventory* storeInventory);

    const std::shared_ptr<Addons::AddOnCategory>& AddOnCategory() const { return m_category; }
    Addons::StoreInventory* StoreInventory() const { return m_storeInventory; }
    bool IsMyItemsCategory() const;

    std::string Id() const override { return m_category->Id; }
    std::string Title() const override { return m_category->Description; }
    // The category icon's place in the image cache (relative to the local folder); empty
    // when the category has no icon.
    std::string IconUrl() const override;

private:
    std::shared_ptr<Addons::AddOnCategory> m_category;
    Addons::StoreInventory* m_storeInventory;
};

} // namespace Veltrix::Parlora::Wardrobe::View
