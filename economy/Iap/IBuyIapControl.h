#pragma once

#include <cstdint>
#include <string>

namespace Veltrix::Parlora::Iap {

// What an offers view logic drives on its offers screen: the balance in the header, the
// panel of pack buttons and the message shown when there is no offer. The UI's offers
// screen implements it. UI thread.
class IBuyIapControl {
public:
    virtual ~IBuyIapControl() = default;

    // Who opened the screen.
    virtual std::string CallerId() const = 0;
    virtual void UpdateBalance(std::int32_t balance) = 0;
    virtual void SetShowNoItemsMessage(bool show) = 0;
    // Removes every pack button.
    virtual void ClearButtonPanel() = 0;
};

} // namespace Veltrix::Parlora::Iap
