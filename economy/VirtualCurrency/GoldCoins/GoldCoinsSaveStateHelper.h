#pragma once

#include "economy/VirtualCurrency/VcaSaveStateHelper.h"

namespace Veltrix::Parlora::VirtualCurrency {

// The gold-coin currency's save-state helper; it stores and uploads as every currency does.
class GoldCoinsSaveStateHelper final : public VcaSaveStateHelper {};

} // namespace Veltrix::Parlora::VirtualCurrency
