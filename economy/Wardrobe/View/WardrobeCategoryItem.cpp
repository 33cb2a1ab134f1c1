/*
 * Wraps a required category and an optional store inventory. It answers whether the category is
 * the My Items category and where its cached icon file is.
 */
#include "economy/Wardrobe/View/WardrobeCategoryItem.h"

#include "economy/Addons/StoreInventory.h"
#include "platform/WinUtils/Utils/Assert.h"

namespace Veltrix::Parlora::Wardrobe::View {

WardrobeCategoryItem::WardrobeCategoryItem(std::shared_ptr<Addons::AddOnCategory> category,
                                           Addons::StoreInventory* storeInventory)
    : m_category(std::move(category)), m_storeInventory(storeInventory)
{
    WinUtils::Utils::Assert::NotNull(m_category, "category");
}

bool WardrobeCategoryItem::IsMyItemsCategory() const
{
    return m_category->Id == Addons::AddOnCategory::MY_ITEMS_CATEGORY_ID;
}

std::string WardrobeCategoryItem::IconUrl() const
{
    // A category with no icon address, or no inventory, gives an empty path, so the inventory is
    // never asked about a category without an icon.
    if (m_category->IconUrl.empty() || !m_storeInventory)
        return {};
    return m_storeInventory->GetCategoryIconFilepath(*m_category);
}

} // namespace Veltrix::Parlora::Wardrobe::View
