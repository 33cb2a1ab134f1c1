/*
 * Implements the currency manager's set-up and every balance change. Set-up fills the account and,
 * with add-ons, the stock from the save-state helper, the derived class's account factories or the
 * grid. Each change edits a copy of the account and hands it to Commit, which stores it before
 * making it current; the balance event fires only after that. Add-on bookings share
 * ChangeForAddOn, which also reports to the event tracker and may upload.
 */
#include "economy/VirtualCurrency/VcaManager.h"

#include "economy/Addons/AddOn.h"
#include "economy/VirtualCurrency/VcaBalanceChangeEvent.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Utils/JsonExtensions.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Utils/Assert.h"
#include "runtime/Exceptions.h"

namespace Veltrix::Parlora::VirtualCurrency {

using WinUtils::Log::Logger;
using WinUtils::Utils::Assert;

namespace {

constexpr std::string_view PackIdMustHaveText = "packId must not be empty";
// Add-ons are paid in gold coins, whichever manager books them.
constexpr const char* AddOnCurrencyId = "gc";

// -amount with the 32-bit wrap of the balance arithmetic (no overflow for the minimum).
std::int32_t Negated(std::int32_t amount) { return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(amount)); }

// The ids at "storeInventory.balanceAndStock.addOnStock" of the grid; none when absent or
// not an array of ids.
std::optional<AddOnStock> GridStock(const nlohmann::json& grid)
{
    // A malformed value is logged and treated as absent, so Setup falls back to an empty stock
    // instead of failing.
    try {
        return Veltrix::Utils::JsonExtensions::ParseProperty<std::optional<AddOnStock>>(
            grid, "storeInventory.balanceAndStock.addOnStock", std::nullopt);
    } catch (const std::exception& e) {
        Logger::WarnT(VcaManager::TAG, e, "The grid's add-on stock is not a list of add-on ids");
    }
    return std::nullopt;
}

// A one-time reward stays granted when either account records it.
void KeepRewardFlags(const VcaAccount& from, VcaAccount& to)
{
    // Each flag is ORed, so a flag set in either account stays set, e.g. stored true and new false
    // gives true.
    to.SetFacebookLikeRewarded(from.FacebookLikeRewarded() || to.FacebookLikeRewarded());
    to.SetNewsletterRewarded(from.NewsletterRewarded() || to.NewsletterRewarded());
    to.SetPushRewarded(from.PushRewarded() || to.PushRewarded());
    to.SetTwitterFollowRewarded(from.TwitterFollowRewarded() || to.TwitterFollowRewarded());
    to.SetYoutubeSubscribeRewarded(from.YoutubeSubscribeRewarded() || to.YoutubeSubscribeRewarded());
}

// A price below zero would turn a purchase into a payout; such a catalogue entry is refused.
bool HasValidPrice(const Addons::AddOn& addOn)
{
    // A price of zero passes; each refusal is logged once per call.
    if (addOn.Price() >= 0)
        return true;
    Logger::WarnT(VcaManager::TAG, "Refusing add-on {0}: negative price {1}", addOn.Id(), addOn.Price());
    return false;
}

} // namespace

// Read once at construction; the flag decides for the manager's lifetime whether a stock is kept
// and required.
VcaManager::VcaManager() : hasAddons(Core::AppConfiguration::HasAddons()) {}

void VcaManager::Initialize()
{
    // The helper must exist before SetupOffline, which loads through it.
    saveStateHelper = GetSaveStateHelper();
    SetupOffline();
}

std::unique_ptr<VcaSaveStateHelper> VcaManager::GetSaveStateHelper() { return std::make_unique<VcaSaveStateHelper>(); }

bool VcaManager::IsReady() const { return account.has_value() && (!hasAddons || addOnStock.has_value()); }

void VcaManager::SetupOffline()
{
    // SetupOffline never sets initialized, so it can run before Setup but is skipped after a
    // successful Setup.
    if (initialized)
        return;
    account = saveStateHelper->LoadAccount();
    // Nothing stored: the derived class supplies the offline account, which is not stored until a
    // later save.
    if (!account)
        account = CreateNewOfflineAccount();
    if (hasAddons) {
        addOnStock = saveStateHelper->LoadStock();
        if (!addOnStock)
            addOnStock.emplace();
    }
}

void VcaManager::Setup(const nlohmann::json& grid)
{
    if (initialized)
        return;
    std::optional<VcaAccount> stored = saveStateHelper->LoadAccount();
    // Three cases: nothing stored gives a grid account, a stored offline account is upgraded, and
    // a stored online account is kept as it is.
    if (!stored) {
        account = CreateNewAccount(grid);
    } else if (!stored->OnlineAccount()) {
        VcaAccount online = CreateNewAccount(grid);
        // Example: stored offline balance 120 and grid balance 100 gives 120; stored 80 gives 100.
        if (stored->Balance() > online.Balance())
            online.SetBalance(stored->Balance());
        KeepRewardFlags(*stored, online);
        account = std::move(online);
    } else {
        account = std::move(stored);
    }
    if (hasAddons) {
        addOnStock = saveStateHelper->LoadStock();
        // A stored stock wins over the grid's; with neither, the stock starts empty.
        if (!addOnStock)
            addOnStock = GridStock(grid).value_or(VirtualCurrency::AddOnStock());
    }
    // Stores even an unchanged stored account, so an account made from the grid is persisted
    // before set-up counts as done.
    SaveAccountAndAddons();
    // Last, so that a set-up whose store write failed is tried again with the next grid.
    initialized = true;
}

void VcaManager::SaveAccountAndAddons()
{
    if (account && (!hasAddons || addOnStock))
        saveStateHelper->SaveState(*account, addOnStock);
}

void VcaManager::SendChangesToBackend() { saveStateHelper->PostSendUpdateState(); }

void VcaManager::GotFreeCurrency(const std::string& transactionType, const std::string& packId,
                                 const std::optional<std::string>& receiptData, std::int32_t amount, const AccountChange& alsoChange)
{
    Assert::HasText(packId, PackIdMustHaveText);
    // Works on a copy; the current account changes only in Commit.
    VcaAccount next = RequireAccount();
    const std::int32_t oldBalance = next.Balance();
    // Applied before the credit, on the same copy, so the extra change is stored in the same
    // write.
    if (alsoChange)
        alsoChange(next);
    next.Credit(amount);
    std::optional<VcaReceipt> receipt;
    // An empty receipt text is treated like none.
    if (receiptData && !receiptData->empty())
        receipt = VcaReceipt {std::string(VcaTransaction::EmptyId), *receiptData};
    const VcaTransaction transaction(transactionType, packId, amount, next.Balance());
    Commit(std::move(next), addOnStock, transaction, receipt);
    FireBalanceChangeEvent(oldBalance);
}

void VcaManager::TakeAwayFreeCurrency(const std::string& transactionType, const std::string& packId, std::int32_t amount,
                                      const AccountChange& alsoChange)
{
    Assert::HasText(packId, PackIdMustHaveText);
    // Since amount is at least 1, -amount below cannot overflow; the balance itself may go below
    // zero.
    Assert::State(amount > 0, "Must take away > 0 currency");
    VcaAccount next = RequireAccount();
    const std::int32_t oldBalance = next.Balance();
    if (alsoChange)
        alsoChange(next);
    next.Credit(-amount);
    const VcaTransaction transaction(transactionType, packId, -amount, next.Balance());
    Commit(std::move(next), addOnStock, transaction);
    FireBalanceChangeEvent(oldBalance);
}

void VcaManager::AdjustCurrency(const std::string& transactionType, const std::optional<std::string>& packId, std::int32_t amount,
                                bool fireEvent)
{
    // An absent pack id is allowed and means no transaction.
    if (packId)
        Assert::HasText(*packId, PackIdMustHaveText);
    VcaAccount next = RequireAccount();
    const std::int32_t oldBalance = next.Balance();
    next.Credit(amount);
    std::optional<VcaTransaction> transaction;
    // Without a transaction, Commit uses the plain state write instead of the transaction write.
    if (packId)
        transaction.emplace(transactionType, *packId, amount, next.Balance());
    Commit(std::move(next), addOnStock, transaction);
    if (fireEvent)
        FireBalanceChangeEvent(oldBalance);
}

bool VcaManager::RequestConsumeCurrency(const std::string& transactionType, std::int32_t amount, bool fireEvent)
{
    Assert::State(amount > 0, "Consume amount must be more than 0");
    // A refusal changes nothing and fires nothing; an accepted consumption is stored without a
    // transaction.
    if (!IsReady() || !account->CanDebit(amount))
        return false;
    AdjustCurrency(transactionType, std::nullopt, -amount, fireEvent);
    return true;
}

bool VcaManager::HasEnoughCurrencyToBuy(const Addons::AddOn& addOn) const
{
    // The price is checked first so CanDebit, which throws on a negative amount, only sees prices
    // of zero or more; with no account the answer is false without a log.
    return account && HasValidPrice(addOn) && account->CanDebit(addOn.Price());
}

bool VcaManager::BuyAddOnAtFullPrice(const Addons::AddOn& addOn)
{
    const std::int32_t price = addOn.Price();
    // The balance drops by Negated(price) while the tracker is told the positive price, e.g. a
    // price of 40 takes 40 off and reports 40. A consumable add-on is not kept in the stock.
    return ChangeForAddOn(VcaTransaction::TYPE_PURCHASE_ADDON_AT_FULL_PRICE, addOn, Negated(price), price,
                          addOn.IsConsumable() ? StockChange::None : StockChange::Add, true);
}

bool VcaManager::SellAddOnAtDiscountPrice(const Addons::AddOn& addOn)
{
    const std::int32_t returnPrice = addOn.CalculateReturnPrice();
    return ChangeForAddOn(VcaTransaction::TYPE_RECYCLE_ADDON_AT_RECYCLED_PRICE, addOn, returnPrice, returnPrice,
                          StockChange::Remove, true);
}

bool VcaManager::WithdrawAddOnAtFullPrice(const Addons::AddOn& addOn)
{
    const std::int32_t price = addOn.Price();
    return ChangeForAddOn(VcaTransaction::TYPE_LOCKED_ADDON_AT_FULL_PRICE, addOn, price, price, StockChange::Remove, false);
}

bool VcaManager::ChangeForAddOn(std::string_view type, const Addons::AddOn& addOn, std::int32_t balanceChange,
                                std::int32_t reportedAmount, StockChange stockChange, bool upload)
{
    // Every booking passes this check, so a negative price changes nothing.
    if (!HasValidPrice(addOn))
        return false;
    // Only an owned add-on pays out; a second tap on the same sale finds it gone.
    if (stockChange == StockChange::Remove && hasAddons && !(addOnStock && addOnStock->Contains(addOn.Id()))) {
        Logger::WarnT(TAG, "Add-on {0} is not in the stock; nothing to pay out", addOn.Id());
        return false;
    }
    // Account and stock are edited as copies; if Commit throws they are dropped and the current
    // ones stay.
    VcaAccount next = RequireAccount();
    const std::int32_t oldBalance = next.Balance();
    next.Credit(balanceChange);
    std::optional<VirtualCurrency::AddOnStock> stock = addOnStock;
    if (stock && stockChange == StockChange::Add)
        stock->Add(addOn.Id());
    else if (stock && stockChange == StockChange::Remove)
        stock->Remove(addOn.Id());
    const VcaTransaction transaction(std::string(type), addOn.Id(), balanceChange, next.Balance());
    // Only PlatformException becomes false; any other exception from the store propagates to the
    // caller.
    try {
        Commit(std::move(next), std::move(stock), transaction);
    } catch (const Runtime::PlatformException& e) {
        Logger::WarnT(TAG, "The booking {0} of add-on {1} is not saved: {2}", type, addOn.Id(), std::string(e.what()));
        return false;
    }
    // Reported after the store, with the new balance; the currency id is always the gold-coin one.
    Events::EventTracker::Instance()->AddCurrencyEvent(std::string(type), addOn.Id(), AddOnCurrencyId, reportedAmount, Balance());
    if (upload)
        saveStateHelper->PostSendUpdateState();
    FireBalanceChangeEvent(oldBalance);
    return true;
}

void VcaManager::FireBalanceChangeEvent(std::int32_t oldBalance)
{
    Events::EventBus::Instance().FireEvent(Events::CommonEvents::VCA_BALANCE_CHANGED, VcaBalanceChangeEvent {Balance(), oldBalance});
}

void VcaManager::Commit(VcaAccount newAccount, std::optional<VirtualCurrency::AddOnStock> newStock,
                        const std::optional<VcaTransaction>& transaction, const std::optional<VcaReceipt>& receipt)
{
    // Storing comes first: if it throws, the assignments below never run and the manager keeps its
    // state.
    if (transaction)
        saveStateHelper->SaveStateChange(newAccount, newStock, transaction, receipt);
    else
        saveStateHelper->SaveState(newAccount, newStock);
    account = std::move(newAccount);
    addOnStock = std::move(newStock);
}

VcaAccount& VcaManager::RequireAccount()
{
    // Throws when no set-up has run; callers copy the result before changing it.
    Assert::State(account.has_value(), "The currency manager has no account yet.");
    return *account;
}

} // namespace Veltrix::Parlora::VirtualCurrency
