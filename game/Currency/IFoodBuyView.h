#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Veltrix::Mimblet::Currency {

class FoodBuyItemLogic;

// What the food offers logic drives on the purchase control: its watch-video button, the
// line shown when there is nothing to offer, and closing it. The purchase control implements it. UI thread.
class IFoodBuyView {
public:
    virtual ~IFoodBuyView() = default;

    virtual void SetWatchVideoButtonVisible(bool visible) = 0;
    // The button's texts; a press calls the logic's Clicked.
    virtual void SetWatchVideoButtonLogic(std::shared_ptr<FoodBuyItemLogic> logic) = 0;
    virtual void SetWatchVideoButtonPriceText(const std::string& text) = 0;
    virtual void SetWatchVideoButtonFoodAmount(int32_t amount) = 0;
    // The one line shown while there is nothing to offer; empty hides it.
    virtual void SetNothingToOfferText(const std::string& text) = 0;
    virtual void Close() = 0;
};

} // namespace Veltrix::Mimblet::Currency
