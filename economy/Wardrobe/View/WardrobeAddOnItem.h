#pragma once

#include "economy/Addons/AddOn.h"
#include "economy/Wardrobe/View/IWardrobeItem.h"

#include <memory>

namespace Veltrix::Parlora::Addons {
class StoreInventory;
}

namespace Veltrix::Parlora::Wardrobe::View {

// An add-on as the wardrobe lists it. The icon and preview paths are relative to the
// local folder; without a store inventory (tests) they are empty.
class WardrobeAddOnItem : public IWardrobeItem {
public:
    WardrobeAddOnItem(std::shared_ptr<Addons::AddOn> addOn, Addons::StoreInventory* storeInventory);

    const std::shared_ptr<Addons::AddOn>& AddOn() const { return m_addOn; }
    Addons::StoreInventory* StoreInventory() const { return m_storeInventory; }
    std::string PreviewImageUrl() const;

    std::string Id() const override { return m_addOn->Id(); }
    std::string Title() const override { return m_addOn->Description(); }
    std::string IconUrl() const override;

private:
    std::shared_ptr<Addons::AddOn> m_addOn;
    Addons::StoreInventory* m_storeInventory;
};

} // namespace Veltrix::Parlora::Wardrobe::View
