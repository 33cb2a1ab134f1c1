#include "economy/VirtualCurrency/GoldCoins/GoldCoinsManager.h"

#include "economy/VirtualCurrency/GoldCoins/GoldCoinsAccount.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsSaveStateHelper.h"
#include "platform/Utils/JsonExtensions.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::Parlora::VirtualCurrency {

using Veltrix::Utils::JsonExtensions;
using WinUtils::Log::Logger;

namespace {

// The grid's value under key, or the default when it is missing or not of the type.
template <typename T>
T ReadOr(const nlohmann::json& object, const char* key, T defaultValue)
{
    try {
        return JsonExtensions::ParseProperty<T>(object, key, defaultValue);
    } catch (const std::exception& e) {
        Logger::WarnT(GoldCoinsManager::TAG, e, "The grid's balance value \"{0}\" cannot be read", key);
        return defaultValue;
    }
}

} // namespace

GoldCoinsManager::GoldCoinsManager()
{
    Initialize();
}

GoldCoinsManager& GoldCoinsManager::Instance()
{
    static GoldCoinsManager instance;
    return instance;
}

void GoldCoinsManager::GotFreeGoldCoins(const std::string& packId, const std::optional<std::string>& receiptData,
                                        std::int32_t amount)
{
    GotFreeCurrency(TRANSACTION_TYPE, packId, receiptData, amount);
}

void GoldCoinsManager::TakeAwayFreeGoldCoins(const std::string& packId, std::int32_t amount)
{
    TakeAwayFreeCurrency(TRANSACTION_TYPE, packId, amount);
}

void GoldCoinsManager::AdjustGoldCoins(const std::optional<std::string>& packId, std::int32_t amount, bool fireEvent)
{
    AdjustCurrency(TRANSACTION_TYPE, packId, amount, fireEvent);
}

bool GoldCoinsManager::RequestConsumeGoldCoins(std::int32_t amount, bool fireEvent)
{
    return RequestConsumeCurrency(TRANSACTION_TYPE, amount, fireEvent);
}

std::unique_ptr<VcaSaveStateHelper> GoldCoinsManager::GetSaveStateHelper()
{
    return std::make_unique<GoldCoinsSaveStateHelper>();
}

VcaAccount GoldCoinsManager::CreateNewOfflineAccount()
{
    return GoldCoinsAccount(false);
}

VcaAccount GoldCoinsManager::CreateNewAccount(const nlohmann::json& grid)
{
    const nlohmann::json* values = nullptr;
    if (grid.is_object()) {
        const auto inventory = grid.find("storeInventory");
        if (inventory != grid.end() && inventory->is_object()) {
            const auto balanceAndStock = inventory->find("balanceAndStock");
            if (balanceAndStock != inventory->end() && balanceAndStock->is_object())
                values = &*balanceAndStock;
        }
    }
    if (!values)
        return GoldCoinsAccount(true, NewAccountBalance, 0, false, false, false, false);
    return GoldCoinsAccount(true, ReadOr(*values, "gcBalance", NewAccountBalance), ReadOr(*values, "gcTotalPurchased", 0),
                            ReadOr(*values, "fbLikeRewarded", false), ReadOr(*values, "newsletterRewarded", false),
                            ReadOr(*values, "pushRewarded", false), ReadOr(*values, "youtubeSubscribeRewarded", false));
}

} // namespace Veltrix::Parlora::VirtualCurrency
