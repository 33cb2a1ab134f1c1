#pragma once

#include "economy/VirtualCurrency/VcaManager.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Parlora::VirtualCurrency {

// The gold-coin currency of the wardrobe: add-ons are bought and recycled for gold coins,
// which are earned through free packs and offers. The app never sets it up from the grid,
// so it runs from the stored account or, on a fresh install, an empty offline one.
// UI thread, as every currency manager.
class GoldCoinsManager final : public VcaManager {
public:
    static constexpr std::string_view TAG = "GoldCoinsManager";
    // Item name of gold coins inside the grid's packs.
    static constexpr const char* GRID_JSON_CURRENCY_KEY = "coins";
    // Transaction type and analytics currency id of gold coins.
    static constexpr const char* TRANSACTION_TYPE = "gc";
    // Balance of a new online account when the grid gives none.
    static constexpr std::int32_t NewAccountBalance = 300;

    // Set up offline at once from the stored state.
    GoldCoinsManager();

    // The process-wide manager, created on first use.
    static GoldCoinsManager& Instance();

    void GotFreeGoldCoins(const std::string& packId, const std::optional<std::string>& receiptData, std::int32_t amount);
    void TakeAwayFreeGoldCoins(const std::string& packId, std::int32_t amount);
    void AdjustGoldCoins(const std::optional<std::string>& packId, std::int32_t amount, bool fireEvent);
    bool RequestConsumeGoldCoins(std::int32_t amount, bool fireEvent);

protected:
    std::unique_ptr<VcaSaveStateHelper> GetSaveStateHelper() override;
    VcaAccount CreateNewOfflineAccount() override;
    // 300 coins and no reward, with what the grid's "storeInventory.balanceAndStock" gives
    // ("gcBalance", "gcTotalPurchased" and the reward flags) in their place.
    VcaAccount CreateNewAccount(const nlohmann::json& grid) override;
};

} // namespace Veltrix::Parlora::VirtualCurrency
