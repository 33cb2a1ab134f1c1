#include "economy/Wardrobe/View/WardrobeCategoryItem.h"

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

} // namespace Veltrix::Parlora::Wardrobe::View
