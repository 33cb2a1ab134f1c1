#pragma once

#include "economy/VirtualCurrency/ICurrencyAwardedPopup.h"

namespace Veltrix::Core {

// Shows the currency rewards' bubble as the reward popup over the current page; the
// app installs it at start-up. UI thread.
class CurrencyAwardedPopupView : public Parlora::VirtualCurrency::ICurrencyAwardedPopup {
public:
    void Show(std::int32_t amount, bool isFree, const std::string& appIcon, std::chrono::milliseconds autoClose) override;
};

} // namespace Veltrix::Core
