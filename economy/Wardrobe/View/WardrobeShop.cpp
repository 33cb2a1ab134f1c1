/*
 * Forwards each shop call to the gold-coin manager or the add-on manager the shop was built with.
 * The shop keeps no state of its own.
 */
#include "economy/Wardrobe/View/WardrobeShop.h"

#include "economy/Addons/AddOnManager.h"
#include "economy/VirtualCurrency/VcaManager.h"
#include "platform/Utils/CommonUtils.h"

namespace Veltrix::Parlora::Wardrobe::View {

WardrobeShop::WardrobeShop(VirtualCurrency::VcaManager& goldCoins, Addons::AddOnManager& addOns)
    : m_goldCoins(goldCoins), m_addOns(addOns)
{
}

bool WardrobeShop::IsReady() const { return m_goldCoins.IsReady() && m_addOns.IsReady(); }
std::int32_t WardrobeShop::GoldCoinBalance() const { return m_goldCoins.Balance(); }
bool WardrobeShop::HasEnoughCurrencyToBuy(const Addons::AddOn& addOn) const { return m_goldCoins.HasEnoughCurrencyToBuy(addOn); }
// The network check is app-wide and does not go through either manager.
bool WardrobeShop::IsInternetAvailable() const { return Utils::CommonUtils::IsInternetConnectionAvailable(); }

// Buying, selling and the other add-on operations are passed on unchanged. The add-on manager
// decides what each does to the add-on's state.
void WardrobeShop::BuyAddOn(const AddOnPtr& addOn) { m_addOns.BuyAddOn(addOn); }
void WardrobeShop::SellAddOn(const AddOnPtr& addOn) { m_addOns.SellAddOn(addOn); }
void WardrobeShop::DeleteAddOn(const AddOnPtr& addOn) { m_addOns.DeleteAddOn(addOn); }
void WardrobeShop::InstallAddOn(const AddOnPtr& addOn) { m_addOns.InstallAddOn(addOn); }
void WardrobeShop::UpdateAddOn(const AddOnPtr& addOn) { m_addOns.UpdateAddOn(addOn); }
void WardrobeShop::EnableAddOn(const AddOnPtr& addOn) { m_addOns.EnableAddOn(addOn); }
void WardrobeShop::DisableAddOn(const AddOnPtr& addOn) { m_addOns.DisableAddOn(addOn); }

} // namespace Veltrix::Parlora::Wardrobe::View
