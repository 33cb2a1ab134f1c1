#pragma once

#include "platform/Parlora/Events/IEventListener.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Veltrix::Mimblet::Currency {

class FoodBuyState;
class FoodPurchaseHelper;
class IFoodBuyView;

// The controller of the food purchase control: the watch-video offer, and closing the
// control once a purchase went through. Between OnShow and OnHide it listens on the event
// bus (which holds it), so the control calls OnHide when it goes. UI thread.
class FoodBuyLogic : public Parlora::Events::IEventListener, public std::enable_shared_from_this<FoodBuyLogic> {
public:
    // A logic over `view` (which must outlive it), the food offers and the food rewards.
    static std::shared_ptr<FoodBuyLogic> CreateInstance(IFoodBuyView& view);

    FoodBuyLogic(IFoodBuyView& view, std::unique_ptr<FoodBuyState> buyState, FoodPurchaseHelper& purchaseHelper);
    ~FoodBuyLogic() override;

    // The watch-video button shown when forced or a rewarded clip is available, else the
    // line that says there is nothing to offer; the offers updated; purchases followed.
    void OnShow();
    void OnHide();
    // A purchase went through: close the control, or update the offers.
    void OnEvent(std::int32_t eventId, const Parlora::Events::EventData& data) override;
    void UpdateItems();
    bool IsReady() const;

    // The line an offer with nothing in it shows: when free food comes next, when it is
    // known and still to come (milliseconds since the Unix epoch), in the user's format.
    static std::string NothingToOfferText(std::optional<std::int64_t> nextFreeFoodMs, std::int64_t nowMs);

    bool ForceVideoButton = false;
    bool CloseViewOnSuccessfulPurchase = true;

private:
    IFoodBuyView& view;
    std::unique_ptr<FoodBuyState> buyState;
    FoodPurchaseHelper& purchaseHelper;
    bool listening = false;
};

} // namespace Veltrix::Mimblet::Currency
