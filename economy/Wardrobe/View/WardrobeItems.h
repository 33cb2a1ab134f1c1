#pragma once

#include "economy/Wardrobe/View/WardrobeAddOnItem.h"
#include "economy/Wardrobe/View/WardrobeCategoryItem.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Veltrix::Parlora::Wardrobe::View {

// The wardrobe's model: one item per add-on and per listed category. UI thread.
class WardrobeItems {
public:
    using AddOnItemPtr = std::shared_ptr<WardrobeAddOnItem>;
    using CategoryItemPtr = std::shared_ptr<WardrobeCategoryItem>;

    // Takes every add-on and every category that is not hidden; "myitems" becomes the
    // my-items category.
    void Init(const std::map<std::string, std::shared_ptr<Addons::AddOn>>& addOns,
              const std::map<std::string, std::shared_ptr<Addons::AddOnCategory>>& categories,
              Addons::StoreInventory* storeInventory);
    bool IsInit() const { return m_isInit; }

    // Adds the item, or replaces the one with the same add-on id.
    void AddNewAddOn(AddOnItemPtr item);
    AddOnItemPtr GetAddOnItem(const std::string& addOnId) const;
    CategoryItemPtr GetCategoryItem(const std::string& categoryId) const;
    std::vector<CategoryItemPtr> GetCategories() const;
    const CategoryItemPtr& GetMyItemsCategory() const { return m_myItemsCategory; }
    // The add-ons listed in the category, in id order (the views sort them).
    std::vector<AddOnItemPtr> GetAddOnsForCategory(const WardrobeCategoryItem& category) const;

private:
    bool m_isInit = false;
    std::map<std::string, AddOnItemPtr> m_addOns;
    std::map<std::string, CategoryItemPtr> m_categories;
    CategoryItemPtr m_myItemsCategory;
};

} // namespace Veltrix::Parlora::Wardrobe::View
