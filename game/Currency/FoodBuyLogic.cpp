/*
 * Controls the food purchase control. CreateInstance wires it to the process-wide
 * FoodPurchaseHelper and a FoodBuyState built over that same helper. OnShow chooses between the
 * watch-video button and the nothing-to-offer line, fills the clip offer through UpdateItems and
 * subscribes to the purchase event. OnHide unsubscribes. OnEvent either closes the view or
 * refreshes the offers. The listening flag keeps exactly one subscription in place across repeated
 * OnShow and OnHide calls.
 */
#include "game/Currency/FoodBuyLogic.h"

#include "game/Ads/GameVideoAdManager.h"

#include "game/Currency/FoodBuyItemLogic.h"
#include "game/Currency/FoodBuyState.h"
#include "game/Currency/FoodPurchaseHelper.h"
#include "game/Currency/IFoodBuyView.h"
#include "platform/GameClient/Localization/LocalizationManager.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "runtime/Format.h"
#include "runtime/clock/Clock.h"

#include <QDateTime>
#include <QLocale>

namespace Veltrix::Mimblet::Currency {

using Parlora::Events::CommonEvents;
using Parlora::Events::EventBus;
using Parlora::VirtualCurrency::VirtualCurrencyPackType;

std::shared_ptr<FoodBuyLogic> FoodBuyLogic::CreateInstance(IFoodBuyView& view)
{
    auto& helper = FoodPurchaseHelper::Instance();
    // The state and the logic share one helper, so the offers and the reward times come from the
    // same source.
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
    // When the clip button shows, the empty text hides the nothing-to-offer line.
    const bool clip = ForceVideoButton || Ads::GameVideoAdManager::Instance().IsVideoClipAvailable();
    view.SetWatchVideoButtonVisible(clip);
    view.SetNothingToOfferText(
        clip ? std::string() : NothingToOfferText(purchaseHelper.NextDailyRewardTimeMs(), Runtime::Clock::Current()->WallTimeMs()));
    UpdateItems();
    // A second OnShow without an OnHide in between does not add a second listener.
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
    // shared_from_this needs the logic to be owned by a shared_ptr, which CreateInstance
    // guarantees.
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
    // Only clip items get a logic. If several clip items come back, each one replaces the previous
    // logic on the one button, so the last one wins.
    for (const auto& item : buyState->PrepareBuyItems()) {
        if (!item.Pack || item.Pack->PackType() != VirtualCurrencyPackType::Clip)
            continue;
        auto logic = std::make_shared<FoodBuyItemLogic>(item, purchaseHelper);
        view.SetWatchVideoButtonLogic(logic);
        logic->Update(view);
    }
}

bool FoodBuyLogic::IsReady() const { return purchaseHelper.IsReady(); }

std::string FoodBuyLogic::NothingToOfferText(std::optional<std::int64_t> nextFreeFoodMs, std::int64_t nowMs)
{
    using Strings = GameClient::Localization::LocalizationManager;
    // When no time is known, or the time has already passed (next equal to or before now), the
    // generic line is shown.
    if (!nextFreeFoodMs || *nextFreeFoodMs <= nowMs)
        return Strings::GetString("FoodOfferNothing");
    const QLocale locale(QString::fromStdString(Strings::CurrentLocale()));
    const QDateTime next = QDateTime::fromMSecsSinceEpoch(*nextFreeFoodMs);
    // The dates are compared in local time. With now at 09:00 and next at 18:30 on the same day,
    // only the time is shown; with next on the following day, the date and time are shown.
    const bool today = next.date() == QDateTime::fromMSecsSinceEpoch(nowMs).date();
    const QString when = today ? locale.toString(next.time(), QLocale::ShortFormat) : locale.toString(next, QLocale::ShortFormat);
    return Runtime::Format(Strings::GetString("FoodOfferNextFree"), when.toStdString());
}

} // namespace Veltrix::Mimblet::Currency
