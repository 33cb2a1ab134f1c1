/*
 * Implements the process-wide food currency over the base currency manager. Each food call
 * forwards to the base operation, with the currency type read from the app configuration at call
 * time. Account creation returns FoodAccount instances, either offline with defaults or from the
 * grid's stock values. A balance change fires the base event first and then the FoodAmountChanged
 * signal.
 */
#include "game/Currency/FoodManager.h"

#include "game/Currency/FoodAccount.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Utils/JsonExtensions.h"
#include "platform/WinUtils/Log/Logger.h"

#include <algorithm>

namespace Veltrix::Mimblet::Currency {

using Parlora::VirtualCurrency::VcaAccount;
using Veltrix::Utils::JsonExtensions;
using WinUtils::Log::Logger;

namespace {

std::string FoodType()
{
    return Core::AppConfiguration::VirtualCurrencyType();
}

} // namespace

FoodManager::FoodManager()
{
    // Initialize runs inside the constructor, so the first call to Instance already has a set-up
    // account.
    Initialize();
}

FoodManager& FoodManager::Instance()
{
    // A function-local static is initialized once, and the standard makes that thread-safe; it
    // lives until the process exits.
    static FoodManager instance;
    return instance;
}

bool FoodManager::RequestConsumeFood(std::int32_t amount, bool fireEvent)
{
    return RequestConsumeCurrency(FoodType(), amount, fireEvent);
}

void FoodManager::AdjustFood(const std::optional<std::string>& packId, std::int32_t amount, bool fireEvent)
{
    AdjustCurrency(FoodType(), packId, amount, fireEvent);
}

void FoodManager::GotFreeFood(const std::string& packId, const std::optional<std::string>& receiptData,
                              std::int32_t amount)
{
    GotFreeCurrency(FoodType(), packId, receiptData, amount);
}

void FoodManager::TakeAwayFreeFood(const std::string& packId, std::int32_t amount)
{
    TakeAwayFreeCurrency(FoodType(), packId, amount);
}

VcaAccount FoodManager::CreateNewOfflineAccount()
{
    // An offline account built from the single-argument constructor, with the base account's
    // defaults.
    return FoodAccount(false);
}

VcaAccount FoodManager::CreateNewAccount(const nlohmann::json& grid)
{
    // These are the defaults when the grid lacks the section: a balance of 6, nothing purchased
    // and every reward flag false.
    FoodAccount account(true, NEW_ACCOUNT_BALANCE, 0, false, false, false, false, false);
    try {
        const nlohmann::json stock =
            JsonExtensions::ParseProperty<nlohmann::json>(grid, "storeInventory.balanceAndStock", nlohmann::json());
        // Null, an array or any other non-object keeps all the defaults.
        if (!stock.is_object())
            return account;
        // Read one by one, so that a bad value keeps what was read before it.
        account.SetBalance(std::max(0, JsonExtensions::ParseProperty<std::int32_t>(stock, "gcBalance", NEW_ACCOUNT_BALANCE)));
        account.SetTotalPurchased(JsonExtensions::ParseProperty<std::int32_t>(stock, "gcTotalPurchased", 0));
        account.SetPushRewarded(JsonExtensions::ParseProperty<bool>(stock, "pushRewarded", false));
        account.SetNewsletterRewarded(JsonExtensions::ParseProperty<bool>(stock, "newsletterRewarded", false));
        account.SetFacebookLikeRewarded(JsonExtensions::ParseProperty<bool>(stock, "fbLikeRewarded", false));
        account.SetYoutubeSubscribeRewarded(JsonExtensions::ParseProperty<bool>(stock, "youtubeSubscribeRewarded", false));
    } catch (const std::exception& e) {
        // The server's data, not a fault of ours: one line, and the account is made anyway.
        Logger::WarnT(TAG, "The grid's new-account values (storeInventory.balanceAndStock) hold one of the wrong type: the new food account "
                           "keeps the values read before it ({0})",
                      e.what());
    }
    return account;
}

void FoodManager::FireBalanceChangeEvent(std::int32_t oldBalance)
{
    // The base event fires before the signal, so signal handlers run after it.
    VcaManager::FireBalanceChangeEvent(oldBalance);
    FoodAmountChanged(*this);
}

} // namespace Veltrix::Mimblet::Currency
