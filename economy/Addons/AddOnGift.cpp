/*
 * Derives a gift's id, archive address and install state from its add-on.
 */
#include "economy/Addons/AddOnGift.h"

#include "economy/Addons/AddonInfoParser.h"
#include "economy/Addons/StoreInventory.h"
#include "platform/WinUtils/Utils/Assert.h"

namespace Veltrix::Parlora::Addons {

AddOnGift::AddOnGift(std::shared_ptr<Addons::AddOn> addOn) : addOn(std::move(addOn))
{
    // Checked first, because the next line and every method dereference the add-on.
    WinUtils::Utils::Assert::NotNull(this->addOn, "addOn");
    giftId = GIFT_ID_PREFIX + this->addOn->Id();
}

std::string AddOnGift::FullAnimationUrl() const
{
    return StoreInventory::Instance().GetAnimationUrl(addOn->Id(), GIFT_URL_FOLDER, addOn->AnimationUrls());
}

AddonInfoState AddOnGift::AddonGiftInfoState() const
{
    // The check uses the gift id, so gift files are tracked apart from the add-on's, at the
    // add-on's version.
    return AddonInfoParser::IsAddOnInstalled(giftId, addOn->AddOnVersion());
}

std::string AddOnGift::ToString() const
{
    return "AddOnGift: " + giftId + " -> " + addOn->ToString();
}

} // namespace Veltrix::Parlora::Addons
