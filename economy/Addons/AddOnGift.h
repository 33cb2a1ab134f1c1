#pragma once

#include "economy/Addons/AddOn.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Veltrix::Parlora::Addons {

// The gift variant of an add-on, downloaded under its own archive and info file name.
// Two gifts are the same when their GiftId texts are.
class AddOnGift {
public:
    static constexpr const char* GIFT_URL_FOLDER = "gifts";
    static constexpr const char* GIFT_ID_PREFIX = "gift_";
    static constexpr const char* GIFT_JSON_EXT = ".gift.json";

    explicit AddOnGift(std::shared_ptr<Addons::AddOn> addOn);

    const std::shared_ptr<Addons::AddOn>& AddOn() const { return addOn; }
    // "gift_" and the add-on's id.
    const std::string& GiftId() const { return giftId; }
    const std::string& Id() const { return addOn->Id(); }
    const std::string& IconUrl() const { return addOn->IconUrl(); }
    // The add-on's animation address with the gift folder in place of its own.
    std::string FullAnimationUrl() const;
    Addons::AddonInfoState AddonGiftInfoState() const;

    bool operator==(const AddOnGift& other) const { return giftId == other.giftId; }
    // "AddOnGift: <gift id> -> <add-on text>".
    std::string ToString() const;

private:
    std::shared_ptr<Addons::AddOn> addOn;
    std::string giftId;
};

} // namespace Veltrix::Parlora::Addons

template <>
struct std::hash<Veltrix::Parlora::Addons::AddOnGift> {
    std::size_t operator()(const Veltrix::Parlora::Addons::AddOnGift& gift) const noexcept
    {
        return std::hash<std::string>()(gift.GiftId());
    }
};
