/*
 * Indexes add-on and category wrappers by id for the wardrobe views. Init rebuilds both indexes
 * from the given maps and remembers the my-items category; AddNewAddOn adds or replaces one add-on
 * later. Lookups by unknown id return null, and the list getters return items in id order.
 */
#include "economy/Wardrobe/View/WardrobeItems.h"

namespace Veltrix::Parlora::Wardrobe::View {

void WardrobeItems::Init(const std::map<std::string, std::shared_ptr<Addons::AddOn>>& addOns,
                         const std::map<std::string, std::shared_ptr<Addons::AddOnCategory>>& categories,
                         Addons::StoreInventory* storeInventory)
{
    m_isInit = true;
    // Init replaces the earlier contents rather than merging them.
    m_addOns.clear();
    m_categories.clear();
    m_myItemsCategory.reset();
    for (const auto& [id, addOn] : addOns)
        m_addOns[id] = std::make_shared<WardrobeAddOnItem>(addOn, storeInventory);
    for (const auto& [id, category] : categories) {
        // Null and hidden categories are skipped, so neither lookups nor GetCategories return
        // them.
        if (!category || category->IsHidden)
            continue;
        auto item = std::make_shared<WardrobeCategoryItem>(category, storeInventory);
        // If several categories report being the my-items category, the last one in id order is
        // kept.
        if (item->IsMyItemsCategory())
            m_myItemsCategory = item;
        m_categories[id] = std::move(item);
    }
}

void WardrobeItems::AddNewAddOn(AddOnItemPtr item)
{
    // An add-on with an id already present replaces the old one; a null item is ignored.
    if (item)
        m_addOns[item->Id()] = std::move(item);
}

WardrobeItems::AddOnItemPtr WardrobeItems::GetAddOnItem(const std::string& addOnId) const
{
    auto it = m_addOns.find(addOnId);
    return it == m_addOns.end() ? nullptr : it->second;
}

WardrobeItems::CategoryItemPtr WardrobeItems::GetCategoryItem(const std::string& categoryId) const
{
    auto it = m_categories.find(categoryId);
    return it == m_categories.end() ? nullptr : it->second;
}

std::vector<WardrobeItems::CategoryItemPtr> WardrobeItems::GetCategories() const
{
    std::vector<CategoryItemPtr> result;
    for (const auto& [id, item] : m_categories)
        result.push_back(item);
    return result;
}

std::vector<WardrobeItems::AddOnItemPtr> WardrobeItems::GetAddOnsForCategory(const WardrobeCategoryItem& category) const
{
    std::vector<AddOnItemPtr> result;
    // An add-on is listed when its category map contains the category's id; an add-on in several
    // categories appears in each.
    for (const auto& [id, item] : m_addOns)
        if (item->AddOn()->CategoryMap()->contains(category.Id()))
            result.push_back(item);
    return result;
}

} // namespace Veltrix::Parlora::Wardrobe::View
