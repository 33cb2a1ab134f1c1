/*
 * Wraps a required add-on with an optional store inventory and asks that inventory for the
 * add-on's icon and preview file paths. Without an inventory, both paths are empty strings.
 */
#include "economy/Wardrobe/View/WardrobeAddOnItem.h"

#include "economy/Addons/StoreInventory.h"
#include "platform/WinUtils/Utils/Assert.h"

namespace Veltrix::Parlora::Wardrobe::View {

WardrobeAddOnItem::WardrobeAddOnItem(std::shared_ptr<Addons::AddOn> addOn, Addons::StoreInventory* storeInventory)
    : m_addOn(std::move(addOn)), m_storeInventory(storeInventory)
{
    // The check is made once here, so Id, Title and both path getters can dereference m_addOn
    // without testing it.
    WinUtils::Utils::Assert::NotNull(m_addOn, "addOn");
}

std::string WardrobeAddOnItem::IconUrl() const
{
    return m_storeInventory ? m_storeInventory->GetIconFilepath(*m_addOn) : std::string();
}

std::string WardrobeAddOnItem::PreviewImageUrl() const
{
    return m_storeInventory ? m_storeInventory->GetPreviewOnFilepath(*m_addOn) : std::string();
}

} // namespace Veltrix::Parlora::Wardrobe::View
