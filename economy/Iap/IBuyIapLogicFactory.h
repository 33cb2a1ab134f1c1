#pragma once

#include "economy/Iap/IBuyIapControl.h"
#include "economy/Iap/IBuyIapViewLogic.h"

#include <cstdint>
#include <memory>

namespace Veltrix::Parlora::Iap {

// Provides the offers screen with the logic of one currency. UI thread.
class IBuyIapLogicFactory {
public:
    virtual ~IBuyIapLogicFactory() = default;

    // The balance of the currency the screen offers.
    virtual std::int32_t Balance() const = 0;
    // A new view logic bound to the screen, which holds it and must outlive it.
    virtual std::shared_ptr<IBuyIapViewLogic> CreateBuyIapViewLogicInstance(IBuyIapControl& control) = 0;
};

} // namespace Veltrix::Parlora::Iap
