#pragma once

#include "economy/VirtualCurrency/VirtualCurrencyPackType.h"

#include <string>

namespace Veltrix::Parlora::VirtualCurrency {

// A pack of currency a user can be given; its amount comes from the grid's pack list
// under its Id. An immutable value.
class VirtualCurrencyPack {
public:
    VirtualCurrencyPack(VirtualCurrencyPackType packType, std::string id, bool isFree, bool isOffer = false)
        : packType(packType), id(std::move(id)), isFree(isFree), isOffer(isOffer)
    {
    }

    VirtualCurrencyPackType PackType() const { return packType; }
    const std::string& Id() const { return id; }
    bool IsFree() const { return isFree; }
    bool IsOffer() const { return isOffer; }
    bool IsSubscriptionToNewsletter() const { return false; }

    // "<id> (<type>)".
    std::string ToString() const;

private:
    VirtualCurrencyPackType packType;
    std::string id;
    bool isFree;
    bool isOffer;
};

} // namespace Veltrix::Parlora::VirtualCurrency
