/*
 * Declares the shop that gives the wardrobe the IWardrobeShop calls over the two managers, so the
 * views and states never reach the managers themselves.
 */
#pragma once

#include "economy/Wardrobe/View/IWardrobeShop.h"

namespace Veltrix::Parlora::VirtualCurrency {
class VcaManager;
}
namespace Veltrix::Parlora::Addons {
class AddOnManager;
}

namespace Veltrix::Parlora::Wardrobe::View {

// The wardrobe's shop over the gold-coin currency manager and the add-on manager. UI thread.
class WardrobeShop : public IWardrobeShop {
public:
    // Neither manager is checked for readiness here; callers ask IsReady.
    WardrobeShop(VirtualCurrency::VcaManager& goldCoins, Addons::AddOnManager& addOns);

    bool IsReady() const override;
    std::int32_t GoldCoinBalance() const override;
    bool HasEnoughCurrencyToBuy(const Addons::AddOn& addOn) const override;
    bool IsInternetAvailable() const override;

    void BuyAddOn(const AddOnPtr& addOn) override;
    void SellAddOn(const AddOnPtr& addOn) override;
    void DeleteAddOn(const AddOnPtr& addOn) override;
    void InstallAddOn(const AddOnPtr& addOn) override;
    void UpdateAddOn(const AddOnPtr& addOn) override;
    void EnableAddOn(const AddOnPtr& addOn) override;
    void DisableAddOn(const AddOnPtr& addOn) override;

private:
    // Held by reference, so both managers must outlive the shop, which does not own them.
    VirtualCurrency::VcaManager& m_goldCoins;
    Addons::AddOnManager& m_addOns;
};

} // namespace Veltrix::Parlora::Wardrobe::View
