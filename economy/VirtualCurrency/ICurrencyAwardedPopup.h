#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Veltrix::Parlora::VirtualCurrency {

// The popup that tells the user how much currency they were given (the reward bubble).
// The UI installs its popup with VirtualCurrencyPurchaseHelper::SetCurrencyAwardedPopup;
// Show is called on the UI thread.
class ICurrencyAwardedPopup {
public:
    virtual ~ICurrencyAwardedPopup() = default;

    // amount is negative for currency taken back; appIcon is the address of the offering
    // app's icon, empty for none; the popup closes itself after autoClose.
    virtual void Show(std::int32_t amount, bool isFree, const std::string& appIcon, std::chrono::milliseconds autoClose) = 0;
};

} // namespace Veltrix::Parlora::VirtualCurrency
