/*
 * Logs the awarded amount, then starts the currency-awarded popup without awaiting its task,
 * passing the auto-close delay in whole milliseconds.
 */
#include "appframework/CurrencyAwardedPopupView.h"

#include "Parlora/Veltrix/XAML/PopupCurrencyAwarded.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/TaskPolicies.h"

namespace Veltrix::Core {

void CurrencyAwardedPopupView::Show(std::int32_t amount, bool isFree, const std::string& appIcon,
                                    std::chrono::milliseconds autoClose)
{
    WinUtils::Log::Logger::InfoT("CurrencyAwardedPopupView", "The reward pop-up shows {0} awarded", amount);
    // The delay's count narrows to a 32-bit integer, so 3000 ms passes as 3000.
    Runtime::Forget(XAML::PopupCurrencyAwarded::Show(amount, isFree, appIcon, static_cast<std::int32_t>(autoClose.count())));
}

} // namespace Veltrix::Core
