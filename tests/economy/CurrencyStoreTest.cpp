/*
 * Tests the currency store, which keeps the account, the add-on stock and the transaction and
 * receipt lists as JSON text under local-settings keys. Each test writes through
 * VcaDatabase::Instance() and checks the raw stored text with StoredText. Restart drops the cached
 * instance and reopens the settings database, so the next Instance() call reads only what was
 * stored. Inside a transaction, changes stay in memory until Commit.
 */
#include "CurrencyTestSupport.h"

#include "economy/VirtualCurrency/AddOnStock.h"
#include "economy/VirtualCurrency/Database/VcaDatabase.h"
#include "economy/VirtualCurrency/VcaAccount.h"
#include "economy/VirtualCurrency/VcaSaveStateHelper.h"
#include "runtime/Exceptions.h"

#include <gtest/gtest.h>

using namespace Veltrix::Parlora::VirtualCurrency;
using Database::VcaDatabase;

namespace EconomyTests {
namespace {

using CurrencyStore = CurrencyTest;

VcaAccount AccountWithBalance(std::int32_t balance) { return VcaAccount(true, balance, 3, true, false, true, false, true); }

TEST_F(CurrencyStore, FirstRun_StoresDefaultsAndReadsNoAccountOrStock)
{
    auto database = VcaDatabase::Instance();

    EXPECT_FALSE(database->StateTable().Account());
    EXPECT_FALSE(database->StateTable().Stock());
    // Even with no account or stock, a first run writes the text "null" for each, and "[]" for the
    // empty lists.
    EXPECT_EQ(StoredText("vcaAccount"), "null");
    EXPECT_EQ(StoredText("vcaStock"), "null");
    EXPECT_EQ(StoredText("vcaTransactionTable"), "[]");
    EXPECT_EQ(StoredText("vcaReceiptTable"), "[]");
}

TEST_F(CurrencyStore, Account_StoredWithPropertyNamesAndReadBackAfterRestart)
{
    // Given an account set twice
    VcaDatabase::Instance()->StateTable().SetAccount(AccountWithBalance(1));
    VcaDatabase::Instance()->StateTable().SetAccount(AccountWithBalance(42));

    // Then the key holds the second, member for member, and a restart reads it back
    EXPECT_EQ(StoredText("vcaAccount"),
              R"({"OnlineAccount":true,"DisplayName":"VcaAccount","Balance":42,"TotalPurchased":3,"FacebookLikeRewarded":true,)"
              R"("NewsletterRewarded":false,"PushRewarded":true,"TwitterFollowRewarded":false,"YoutubeSubscribeRewarded":true})");
    Restart();
    EXPECT_EQ(VcaDatabase::Instance()->StateTable().Account(), AccountWithBalance(42));
}

TEST_F(CurrencyStore, SaveStateChangeWithoutTransaction_ThrowsBeforeStoring)
{
    VcaSaveStateHelper helper;
    try {
        helper.SaveStateChange(AccountWithBalance(9), std::nullopt, std::nullopt, std::nullopt);
        FAIL() << "a missing transaction must throw";
    } catch (const Runtime::ArgumentNullException& e) {
        EXPECT_STREQ(e.what(), "Argument 'newTransaction must not be null' cannot be null");
    }
    // The throw happens before any write, so no account reaches storage.
    EXPECT_FALSE(VcaDatabase::Instance()->StateTable().Account());
}

TEST_F(CurrencyStore, Stock_SkipsEmptyIdsAndCollapsesRepeats)
{
    // Empty ids are dropped and the repeated "a" is kept once, in first-seen order:
    // {"a","","a","b"} becomes {"a","b"}.
    const AddOnStock stock(std::vector<std::string> {"a", "", "a", "b"});
    EXPECT_EQ(stock.AddOnIds(), (std::vector<std::string> {"a", "b"}));

    VcaDatabase::Instance()->StateTable().SetStock(stock);
    EXPECT_EQ(StoredText("vcaStock"), R"(["a","b"])");
}

TEST_F(CurrencyStore, CanDebit_CoversWholeBalanceOnlyAndRefusesNegativeAmounts)
{
    const VcaAccount account = AccountWithBalance(10);
    EXPECT_TRUE(account.CanDebit(10));
    EXPECT_FALSE(account.CanDebit(11));
    // The amount may equal the balance (10 of 10) but not exceed it. Zero passes, and a negative
    // amount throws instead of returning false.
    EXPECT_TRUE(account.CanDebit(0));
    EXPECT_THROW(account.CanDebit(-1), Runtime::ArgumentException);
}

// Stored account texts that are not an account: torn, edited by hand, of another shape,
// or holding numbers a 32-bit balance cannot take. None of them may stop the app.
TEST_F(CurrencyStore, UnreadableAccount_ReadsAsNoAccountAndStaysUntilNextWrite)
{
    // The cases are a torn object, non-JSON, an array, a string balance, 1e12 and 4294967296
    // (2^32), which both overflow int32, a fraction, and an integer where a bool is expected.
    for (const std::string text : {R"({"OnlineAccount":true,"Bal)", "not json", R"([1,2])", R"({"Balance":"many"})",
                                    R"({"Balance":1e12})", R"({"Balance":4294967296})", R"({"Balance":1.5})", R"({"PushRewarded":1})"}) {
        SCOPED_TRACE(text);
        Store("vcaAccount", text);
        Restart();

        EXPECT_FALSE(VcaDatabase::Instance()->StateTable().Account());
        // Reading leaves the unreadable text in place rather than overwriting it with null.
        EXPECT_EQ(StoredText("vcaAccount"), text);
    }
    VcaDatabase::Instance()->StateTable().SetAccount(AccountWithBalance(5));
    Restart();
    EXPECT_EQ(VcaDatabase::Instance()->StateTable().Account(), AccountWithBalance(5));
}

TEST_F(CurrencyStore, AccountWithMissingMembers_ReadsThemAsDefaults)
{
    Store("vcaAccount", R"({"Balance":7,"Unknown":"x"})");
    Restart();

    VcaAccount expected;
    expected.SetBalance(7);
    // The missing members take a default-constructed account's values, and the unknown member is
    // ignored.
    EXPECT_EQ(VcaDatabase::Instance()->StateTable().Account(), expected);
}

TEST_F(CurrencyStore, Transaction_CommitKeepsChangeEndWithoutCommitDropsItRollbackRestores)
{
    auto& state = VcaDatabase::Instance()->StateTable();
    state.SetAccount(AccountWithBalance(1));

    // start, change, commit, end: kept
    state.StartTransaction();
    state.SetAccount(AccountWithBalance(2));
    EXPECT_EQ(StoredBalance(), 1) << "nothing is stored inside a transaction before Commit";
    state.Commit();
    state.EndTransaction();
    EXPECT_EQ(StoredBalance(), 2);

    // start, change, end: dropped, in memory too
    state.StartTransaction();
    state.SetAccount(AccountWithBalance(3));
    // Ending without Commit also reverts the in-memory account, back to balance 2.
    state.EndTransaction();
    EXPECT_EQ(state.Account(), AccountWithBalance(2));
    EXPECT_EQ(StoredBalance(), 2);

    // start, change, commit, rollback: the value from the start is stored again
    state.StartTransaction();
    state.SetAccount(AccountWithBalance(4));
    state.Commit();
    // Rollback after Commit writes the start-of-transaction value back to storage.
    state.Rollback();
    state.EndTransaction();
    EXPECT_EQ(state.Account(), AccountWithBalance(2));
    EXPECT_EQ(StoredBalance(), 2);
}

TEST_F(CurrencyStore, ListTable_RollbackRestoresListChangedInPlace)
{
    auto& receipts = VcaDatabase::Instance()->ReceiptTable();
    receipts.StartTransaction();
    // Items returns a list that is changed here and handed back through SetItems.
    auto items = receipts.Items();
    items.push_back(VcaReceipt {std::string(VcaTransaction::EmptyId), "r1"});
    receipts.SetItems(items);
    receipts.Commit();
    EXPECT_EQ(StoredText("vcaReceiptTable"), R"([{"Id":"00000000-0000-0000-0000-000000000000","ReceiptData":"r1"}])");

    receipts.Rollback();
    receipts.EndTransaction();
    EXPECT_TRUE(receipts.LoadAll().empty());
    EXPECT_EQ(StoredText("vcaReceiptTable"), "[]");
}

} // namespace
} // namespace EconomyTests
