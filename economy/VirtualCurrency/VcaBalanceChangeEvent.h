#pragma once

#include <cstdint>
#include <string>

namespace Veltrix::Parlora::VirtualCurrency {

// Payload of VCA_BALANCE_CHANGED: the balance after and before a change. It does not say
// which currency changed; a receiver re-reads the balance of the currency it shows.
struct VcaBalanceChangeEvent {
    std::int32_t Balance = 0;
    std::int32_t OldBalance = 0;

    std::string ToString() const
    {
        return "VcaBalanceChangeEvent [balance=" + std::to_string(Balance) + ", oldBalance=" + std::to_string(OldBalance) + "]";
    }
    bool operator==(const VcaBalanceChangeEvent&) const = default;
};

} // namespace Veltrix::Parlora::VirtualCurrency
