/*
 * Drives the one offer button of the food purchase control. Update writes the button's texts
 * through IFoodBuyView. Clicked starts a rewarded clip when the offer is a clip pack and a
 * connection is available, and otherwise shows an error dialog. Both depend on IsClip, which reads
 * the pack type of the held buy item.
 */
#include "game/Currency/FoodBuyItemLogic.h"

#include "game/Ads/GameVideoAdManager.h"

#include "Parlora/Veltrix/XAML/SystemDialog.h"
#include "game/Currency/IFoodBuyView.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/Log/Logger.h"

#include <string>
#include <vector>

namespace Veltrix::Mimblet::Currency {

using Parlora::Localization::LocalizationManager;
using Parlora::VirtualCurrency::VirtualCurrencyPackType;

FoodBuyItemLogic::FoodBuyItemLogic(Parlora::VirtualCurrency::VirtualCurrencyBuyItem buyItem,
                                   Parlora::VirtualCurrency::VirtualCurrencyPurchaseHelper& purchaseHelper)
    : buyItem(std::move(buyItem)), purchaseHelper(purchaseHelper)
{
}

bool FoodBuyItemLogic::IsClip() const
{
    // An item without a pack is never a clip, so Update shows its amount text and Clicked does
    // nothing.
    return buyItem.Pack && buyItem.Pack->PackType() == VirtualCurrencyPackType::Clip;
}

std::string FoodBuyItemLogic::WatchVideoText()
{
    const std::string text = LocalizationManager::GetString("VideoWatchVideo");
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the two characters backslash and 'n' become a newline; for example, "Watch\nnow"
        // written with a literal backslash yields two lines. A lone trailing backslash is copied
        // as is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            lines += '\n';
            ++i;
        } else {
            lines += text[i];
        }
    }
    return lines;
}

void FoodBuyItemLogic::Update(IFoodBuyView& view) const
{
    if (!buyItem.AmountText)
        return;
    if (IsClip()) {
        view.SetWatchVideoButtonPriceText(WatchVideoText());
        // A clip gives no fixed amount to show, so the amount is set to 0.
        view.SetWatchVideoButtonFoodAmount(0);
    } else {
        view.SetWatchVideoButtonPriceText(*buyItem.AmountText);
    }
}

QCoro::Task<> FoodBuyItemLogic::Clicked()
{
    if (!IsClip())
        co_return;
    if (Veltrix::Utils::CommonUtils::IsInternetConnectionAvailable()) {
        // This returns as soon as the clip is asked for and does not wait for it to play.
        Ads::GameVideoAdManager::Instance().StartShowingVideoClip(Ads::GameVideoAdManager::Caller::PurchaseControl);
        co_return;
    }
    std::vector<std::string> buttons{LocalizationManager::GetString("Ok")};
    // The dialog has an empty title and a single "Ok" button, and the task ends once the await
    // returns.
    co_await ::Veltrix::XAML::SystemDialog::ShowAsync(std::string(), LocalizationManager::GetString("BillingErrorMsg3"),
                                           std::move(buttons));
}

} // namespace Veltrix::Mimblet::Currency
