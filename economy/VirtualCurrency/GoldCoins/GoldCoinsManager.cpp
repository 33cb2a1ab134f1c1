/*
 * Binds the shared currency logic to gold coins. Each public call forwards to the base with the
 * "gc" transaction type. The overrides supply the gold-coin save keys, a new offline account, and
 * an online account built from the grid's balance values. Because the constructor runs Initialize,
 * the manager is already set up when Instance first returns it.
 */
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsManager.h"

#include "economy/VirtualCurrency/GoldCoins/GoldCoinsAccount.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsSaveStateHelper.h"
#include "platform/Utils/JsonExtensions.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::Parlora::VirtualCurrency {

using Veltrix::Utils::JsonExtensions;
using WinUtils::Log::Logger;

namespace {

// The grid's value at the path, or the default when it is missing or not of the type.
template <typename T>
T ReadOr(const nlohmann::json& grid, const char* path, T defaultValue)
{
    // Any exception from the parse is logged with the path and replaced by the default, so one
    // unreadable member cannot stop the account from being created.
    try {
        return JsonExtensions::ParseProperty<T>(grid, path, defaultValue);
    } catch (const std::exception& e) {
        Logger::WarnT(GoldCoinsManager::TAG, e, "The grid's balance value \"{0}\" cannot be read", path);
        return defaultValue;
    }
}

} // namespace

GoldCoinsManager::GoldCoinsManager()
{
    // The base setup runs during construction, so no caller can reach a manager that is not yet
    // initialised.
    Initialize();
}

GoldCoinsManager& GoldCoinsManager::Instance()
{
    // This is a function-local static: it is built on the first call and destroyed at exit.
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
    // With a grid that has no "gcBalance", the account starts at NewAccountBalance, which is 300.
    // "gcTotalPurchased" falls back to 0 and each reward flag to false. The Twitter flag is never
    // read, because this constructor always passes false for it.
    return GoldCoinsAccount(true, ReadOr(grid, "storeInventory.balanceAndStock.gcBalance", NewAccountBalance),
                            ReadOr(grid, "storeInventory.balanceAndStock.gcTotalPurchased", 0),
                            ReadOr(grid, "storeInventory.balanceAndStock.fbLikeRewarded", false),
                            ReadOr(grid, "storeInventory.balanceAndStock.newsletterRewarded", false),
                            ReadOr(grid, "storeInventory.balanceAndStock.pushRewarded", false),
                            ReadOr(grid, "storeInventory.balanceAndStock.youtubeSubscribeRewarded", false));
}

} // namespace Veltrix::Parlora::VirtualCurrency
