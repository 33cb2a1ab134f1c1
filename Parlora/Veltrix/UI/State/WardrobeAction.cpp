/*
 * Builds the wardrobe actions as one table of 21 objects, all made in enum order the first time
 * any of them is needed. Screens reach them either through Of or through the named static
 * references defined below, and both point at the same table entry. The table is a function-local
 * static, so it is built by whichever comes first: a reference's initializer or an Of call.
 */
#include "Parlora/Veltrix/UI/State/WardrobeAction.h"

#include <array>
#include <memory>

namespace Veltrix::UI::State {

namespace {

using Type = WardrobeActionType;

// All of them at once, in type order, so their values follow that order.
const std::array<std::unique_ptr<const WardrobeAction>, 21>& All()
{
    // The language runs this initializer once, even when the first calls come from several
    // threads. The whole array is filled in one pass, so the actions' Value numbers increase in
    // enum order. For example, if no other UiAction was built earlier, FORWARD gets 0 and
    // JUMP_TO_OFFERS gets 20.
    static const auto all = [] {
        std::array<std::unique_ptr<const WardrobeAction>, 21> actions;
        // Each slot's index must equal its type's enum value, because Of indexes this array with
        // the type cast to size_t. A slot out of step would hand back the wrong action for a type.
        actions[0] = std::make_unique<const WardrobeAction>("FORWARD", Type::Forward);
        actions[1] = std::make_unique<const WardrobeAction>("FORWARD_CHILD", Type::ForwardChild);
        actions[2] = std::make_unique<const WardrobeAction>("BACK", Type::Back);
        actions[3] = std::make_unique<const WardrobeAction>("CLOSE", Type::Close);
        actions[4] = std::make_unique<const WardrobeAction>("FORWARD_DIRECT", Type::ForwardDirect);
        actions[5] = std::make_unique<const WardrobeAction>("OPEN_CATEGORY", Type::OpenCategory);
        actions[6] = std::make_unique<const WardrobeAction>("OPEN_ADDON", Type::OpenAddon);
        actions[7] = std::make_unique<const WardrobeAction>("BUY_ADDON", Type::BuyAddon);
        actions[8] = std::make_unique<const WardrobeAction>("INSTALL_ADDON", Type::InstallAddon);
        actions[9] = std::make_unique<const WardrobeAction>("UPDATE_ADDON", Type::UpdateAddon);
        actions[10] = std::make_unique<const WardrobeAction>("EQUIP_ADDON", Type::EquipAddon);
        actions[11] = std::make_unique<const WardrobeAction>("UNEQUIP_ADDON", Type::UnequipAddon);
        actions[12] = std::make_unique<const WardrobeAction>("RECYCLE_ADDON", Type::RecycleAddon);
        actions[13] = std::make_unique<const WardrobeAction>("SHARE_ADDON", Type::ShareAddon);
        actions[14] = std::make_unique<const WardrobeAction>("OPEN_BUY_GC", Type::OpenBuyGc);
        actions[15] = std::make_unique<const WardrobeAction>("OPEN_BUY_GC_CHILD", Type::OpenBuyGcChild);
        actions[16] = std::make_unique<const WardrobeAction>("BUY_GC_ITEM", Type::BuyGcItem);
        actions[17] = std::make_unique<const WardrobeAction>("OPEN_OFFERS", Type::OpenOffers);
        actions[18] = std::make_unique<const WardrobeAction>("OFFER_CLICK", Type::OfferClick);
        actions[19] = std::make_unique<const WardrobeAction>("OPEN_ITEM_URL", Type::OpenItemUrl);
        actions[20] = std::make_unique<const WardrobeAction>("JUMP_TO_OFFERS", Type::JumpToOffers);
        // The array of unique_ptrs is returned by value and moved into the static, which owns the
        // actions for the rest of the process.
        return actions;
    }();
    return all;
}

} // namespace

// For example, Of(WardrobeActionType::Back) casts Back to 2 and returns *actions[2], the BACK
// object. The type must be one of the 21 enumerators, because the index is not checked.
const WardrobeAction& WardrobeAction::Of(WardrobeActionType type) { return *All()[static_cast<std::size_t>(type)]; }

// Each named reference binds to the shared object in the table. So WardrobeAction::BACK and
// Of(Type::Back) have the same address, and UiStateManager's BackAction comparison depends on
// that.
const WardrobeAction& WardrobeAction::FORWARD = WardrobeAction::Of(Type::Forward);
const WardrobeAction& WardrobeAction::FORWARD_CHILD = WardrobeAction::Of(Type::ForwardChild);
const WardrobeAction& WardrobeAction::BACK = WardrobeAction::Of(Type::Back);
const WardrobeAction& WardrobeAction::CLOSE = WardrobeAction::Of(Type::Close);
const WardrobeAction& WardrobeAction::FORWARD_DIRECT = WardrobeAction::Of(Type::ForwardDirect);
const WardrobeAction& WardrobeAction::OPEN_CATEGORY = WardrobeAction::Of(Type::OpenCategory);
const WardrobeAction& WardrobeAction::OPEN_ADDON = WardrobeAction::Of(Type::OpenAddon);
const WardrobeAction& WardrobeAction::BUY_ADDON = WardrobeAction::Of(Type::BuyAddon);
const WardrobeAction& WardrobeAction::INSTALL_ADDON = WardrobeAction::Of(Type::InstallAddon);
const WardrobeAction& WardrobeAction::UPDATE_ADDON = WardrobeAction::Of(Type::UpdateAddon);
const WardrobeAction& WardrobeAction::EQUIP_ADDON = WardrobeAction::Of(Type::EquipAddon);
const WardrobeAction& WardrobeAction::UNEQUIP_ADDON = WardrobeAction::Of(Type::UnequipAddon);
const WardrobeAction& WardrobeAction::RECYCLE_ADDON = WardrobeAction::Of(Type::RecycleAddon);
const WardrobeAction& WardrobeAction::SHARE_ADDON = WardrobeAction::Of(Type::ShareAddon);
const WardrobeAction& WardrobeAction::OPEN_BUY_GC = WardrobeAction::Of(Type::OpenBuyGc);
const WardrobeAction& WardrobeAction::OPEN_BUY_GC_CHILD = WardrobeAction::Of(Type::OpenBuyGcChild);
const WardrobeAction& WardrobeAction::BUY_GC_ITEM = WardrobeAction::Of(Type::BuyGcItem);
const WardrobeAction& WardrobeAction::OPEN_OFFERS = WardrobeAction::Of(Type::OpenOffers);
const WardrobeAction& WardrobeAction::OFFER_CLICK = WardrobeAction::Of(Type::OfferClick);
const WardrobeAction& WardrobeAction::OPEN_ITEM_URL = WardrobeAction::Of(Type::OpenItemUrl);
const WardrobeAction& WardrobeAction::JUMP_TO_OFFERS = WardrobeAction::Of(Type::JumpToOffers);

} // namespace Veltrix::UI::State
