/*
 * Declares the wardrobe's action types and a UiAction subclass that carries one of them, with one
 * named shared instance for each enumerator. A screen picks an action by name or by type, and both
 * lead to the same object.
 */
#pragma once

#include "Parlora/Veltrix/UI/State/UiAction.h"

namespace Veltrix::UI::State {

// The order here fixes each action's slot in the table, and so the index Of uses for it. A new
// type needs a matching table entry at the same position and a named reference.
enum class WardrobeActionType {
    Forward, ForwardChild, Back, Close, ForwardDirect, OpenCategory, OpenAddon, BuyAddon, InstallAddon, UpdateAddon,
    EquipAddon, UnequipAddon, RecycleAddon, ShareAddon, OpenBuyGc, OpenBuyGcChild, BuyGcItem, OpenOffers, OfferClick,
    OpenItemUrl, JumpToOffers
};

// The wardrobe's actions: one shared object per type, created together on first use.
class WardrobeAction : public UiAction {
public:
    // Public, but the named actions all come from the shared table. An instance built elsewhere is
    // a separate action with its own value, and identity comparison never matches it to a named
    // one.
    WardrobeAction(std::string name, WardrobeActionType type) : UiAction(std::move(name)), Type(type) {}

    const WardrobeActionType Type;
    std::string GetClassName() const override { return "WardrobeAction"; }

    static const WardrobeAction& FORWARD;
    static const WardrobeAction& FORWARD_CHILD;
    static const WardrobeAction& BACK;
    static const WardrobeAction& CLOSE;
    static const WardrobeAction& FORWARD_DIRECT;
    static const WardrobeAction& OPEN_CATEGORY;
    static const WardrobeAction& OPEN_ADDON;
    static const WardrobeAction& BUY_ADDON;
    static const WardrobeAction& INSTALL_ADDON;
    static const WardrobeAction& UPDATE_ADDON;
    static const WardrobeAction& EQUIP_ADDON;
    static const WardrobeAction& UNEQUIP_ADDON;
    static const WardrobeAction& RECYCLE_ADDON;
    static const WardrobeAction& SHARE_ADDON;
    static const WardrobeAction& OPEN_BUY_GC;
    static const WardrobeAction& OPEN_BUY_GC_CHILD;
    static const WardrobeAction& BUY_GC_ITEM;
    static const WardrobeAction& OPEN_OFFERS;
    static const WardrobeAction& OFFER_CLICK;
    static const WardrobeAction& OPEN_ITEM_URL;
    static const WardrobeAction& JUMP_TO_OFFERS;

    // The action of a type.
    static const WardrobeAction& Of(WardrobeActionType type);
};

} // namespace Veltrix::UI::State
