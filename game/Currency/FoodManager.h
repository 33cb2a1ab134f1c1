#pragma once

#include "economy/VirtualCurrency/VcaManager.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Mimblet::Currency {

// The food currency: every food the character eats costs one, new players start with six.
// Balance() is the current amount. UI thread, as every currency manager.
class FoodManager final : public Parlora::VirtualCurrency::VcaManager {
public:
    static constexpr std::int32_t NEW_ACCOUNT_BALANCE = 6;
    static constexpr std::string_view TAG = "FoodManager";

    // Set up offline at once from the stored state.
    FoodManager();

    // The process-wide manager, created on first use.
    static FoodManager& Instance();

    bool RequestConsumeFood(std::int32_t amount, bool fireEvent);
    void AdjustFood(const std::optional<std::string>& packId, std::int32_t amount, bool fireEvent);
    void GotFreeFood(const std::string& packId, const std::optional<std::string>& receiptData, std::int32_t amount);
    void TakeAwayFreeFood(const std::string& packId, std::int32_t amount);

    // Raised after every balance change, on the changing thread.
    boost::signals2::signal<void(FoodManager& sender)> FoodAmountChanged;

protected:
    Parlora::VirtualCurrency::VcaAccount CreateNewOfflineAccount() override;
    // From the grid's "storeInventory.balanceAndStock": "gcBalance" (6 when missing; a
    // negative balance reads as 0), "gcTotalPurchased" and the reward flags; the
    // Twitter-follow flag is always false.
    Parlora::VirtualCurrency::VcaAccount CreateNewAccount(const nlohmann::json& grid) override;
    void FireBalanceChangeEvent(std::int32_t oldBalance) override;
};

} // namespace Veltrix::Mimblet::Currency
