#include "game/Currency/FoodBuyLogic.h"

#include "game/Ads/GameVideoAdManager.h"

#include "game/Currency/FoodBuyItemLogic.h"
#include "game/Currency/FoodBuyState.h"
#include "game/Currency/FoodPurchaseHelper.h"
#include "game/Currency/IFoodBuyView.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"

namespace Veltrix::Mimblet::Currency {

using Parlora::Events::CommonEvents;
using Parlora::Events::EventBus;
using Parlora::VirtualCurrency::VirtualCurrencyPackType;

std::shared_ptr<FoodBuyLogic> FoodBuyLogic::CreateInstance(IFoodBuyView& view)
{
    auto& helper = FoodPurchaseHelper::Instance();
    return std::make_shared<FoodBuyLogic>(view, std::make_unique<FoodBuyState>(helper), helper);
}

FoodBuyLogic::FoodBuyLogic(IFoodBuyView& view, std::unique_ptr<FoodBuyState> buyState,
                           FoodPurchaseHelper& purchaseHelper)
    : view(view), buyState(std::move(buyState)), purchaseHelper(purchaseHelper)
{
}

FoodBuyLogic::~FoodBuyLogic() = default;

void FoodBuyLogic::OnShow()
{
    view.SetWatchVideoButtonVisible(ForceVideoButton || Ads::GameVideoAdManager::Instance().IsVideoClipAvailable());
    UpdateItems();
    if (!listening) {
        EventBus::Instance().AddListener(CommonEvents::WARDROBE_BUY_GC_STATE_UPDATE_ITEMS, shared_from_this());
        listening = true;
    }
}

void FoodBuyLogic::OnHide()
{
    if (!listening)
        return;
    listening = false;
    EventBus::Instance().RemoveListener(CommonEvents::WARDROBE_BUY_GC_STATE_UPDATE_ITEMS, shared_from_this());
}

void FoodBuyLogic::OnEvent(std::int32_t eventId, const Parlora::Events::EventData&)
{
    if (eventId != CommonEvents::WARDROBE_BUY_GC_STATE_UPDATE_ITEMS)
        return;
    if (CloseViewOnSuccessfulPurchase)
        view.Close();
    else
        UpdateItems();
}

void FoodBuyLogic::UpdateItems()
{
    for (const auto& item : buyState->PrepareBuyItems()) {
        if (!item.Pack || item.Pack->PackType() != VirtualCurrencyPackType::Clip)
            continue;
        auto logic = std::make_shared<FoodBuyItemLogic>(item, purchaseHelper);
        view.SetWatchVideoButtonLogic(logic);
        logic->Update(view);
    }
}

bool FoodBuyLogic::IsReady() const { return purchaseHelper.IsReady(); }

} // namespace Veltrix::Mimblet::Currency
