#pragma once

#include "economy/Addons/AddOn.h"

#include <cstdint>
#include <memory>

namespace Veltrix::Parlora::Wardrobe::View {

// The currency and add-on operations the wardrobe performs, and whether the network is
// up. WardrobeShop serves them from the gold-coin currency manager and the add-on
// manager. UI thread.
class IWardrobeShop {
public:
    using AddOnPtr = std::shared_ptr<Addons::AddOn>;
    virtual ~IWardrobeShop() = default;

    // Both the currency and the add-on manager are ready.
    virtual bool IsReady() const = 0;
    virtual std::int32_t GoldCoinBalance() const = 0;
    virtual bool HasEnoughCurrencyToBuy(const Addons::AddOn& addOn) const = 0;
    virtual bool IsInternetAvailable() const = 0;

    virtual void BuyAddOn(const AddOnPtr& addOn) = 0;
    virtual void SellAddOn(const AddOnPtr& addOn) = 0;
    virtual void DeleteAddOn(const AddOnPtr& addOn) = 0;
    virtual void InstallAddOn(const AddOnPtr& addOn) = 0;
    virtual void UpdateAddOn(const AddOnPtr& addOn) = 0;
    virtual void EnableAddOn(const AddOnPtr& addOn) = 0;
    virtual void DisableAddOn(const AddOnPtr& addOn) = 0;
};

} // namespace Veltrix::Parlora::Wardrobe::View
