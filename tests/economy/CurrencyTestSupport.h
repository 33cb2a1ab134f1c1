#pragma once

// Shared set-up of the currency tests: a private app data folder with a fresh settings
// database, the currency store read from it, and a small currency built on VcaManager.

#include "economy/VirtualCurrency/Database/VcaDatabase.h"
#include "economy/VirtualCurrency/VcaManager.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/EarlierStoreCheck.h"

#include <QTemporaryDir>
#include <sqlite3.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace EconomyTests {

// A currency whose offline account starts empty and whose online account takes the
// grid's "storeInventory.balanceAndStock.gcBalance" (6 when absent).
class TestCurrencyManager : public Veltrix::Parlora::VirtualCurrency::VcaManager {
public:
    static constexpr std::int32_t NewAccountBalance = 6;

    TestCurrencyManager() { Initialize(); }

protected:
    Veltrix::Parlora::VirtualCurrency::VcaAccount CreateNewOfflineAccount() override
    {
        return Veltrix::Parlora::VirtualCurrency::VcaAccount(false);
    }
    Veltrix::Parlora::VirtualCurrency::VcaAccount CreateNewAccount(const nlohmann::json& grid) override
    {
        const auto balance = grid.value("/storeInventory/balanceAndStock/gcBalance"_json_pointer, NewAccountBalance);
        return Veltrix::Parlora::VirtualCurrency::VcaAccount(true, balance, 0, false, false, false, false, false);
    }
};

// A grid whose new account has this balance, and optionally an add-on stock.
inline nlohmann::json GridWithBalance(std::int32_t balance, std::optional<nlohmann::json> addOnStock = std::nullopt)
{
    nlohmann::json grid;
    grid["storeInventory"]["balanceAndStock"]["gcBalance"] = balance;
    if (addOnStock)
        grid["storeInventory"]["balanceAndStock"]["addOnStock"] = *addOnStock;
    return grid;
}

class CurrencyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        TestSupport::EarlierStoreCheck::ExpectEarlierStoreClosed();
        Runtime::StorageRoots::SetAppDataFolder(m_folder.filePath("data").toStdString());
        Restart();
    }
    void TearDown() override
    {
        Veltrix::Parlora::VirtualCurrency::Database::VcaDatabase::SetInstance(nullptr);
        Veltrix::Core::AppConfiguration::SetHasAddons(false);
        TestSupport::EarlierStoreCheck::NoteStoreOfThisTest();
        Runtime::SettingsStore::SetCurrent(nullptr);
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        Runtime::StorageRoots::SetAppDataFolder({});
    }

    // Opens the settings database again and drops the currency store, as the next start
    // of the app would.
    void Restart()
    {
        Veltrix::Parlora::VirtualCurrency::Database::VcaDatabase::SetInstance(nullptr);
        Runtime::SettingsStore::SetCurrent(nullptr);
        Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open(Runtime::StorageRoots::SettingsFile()));
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
    }

    // The text stored under a local-settings key, read straight from the database.
    static std::optional<std::string> StoredText(const std::string& key)
    {
        const auto value = Runtime::SettingsStore::Current()->LocalSettings().Values().Lookup(key);
        if (!value)
            return std::nullopt;
        return value->As<std::string>();
    }
    static void Store(const std::string& key, const std::string& text)
    {
        Runtime::SettingsStore::Current()->LocalSettings().Values().Insert(key, text);
    }
    // From here on the settings database refuses every write, as a full disk does: the
    // store throws (a constraint error here, where a full disk also raises the store's
    // notice); or takes writes again.
    static void RefuseWrites(bool refuse)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Runtime::StorageRoots::SettingsFile().c_str(), &db), SQLITE_OK);
        for (const char* change : {"INSERT", "UPDATE", "DELETE"}) {
            const std::string name = std::string("refuse_") + change;
            const std::string sql = refuse ? "CREATE TRIGGER " + name + " BEFORE " + change +
                                                 " ON setting_values BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;"
                                           : "DROP TRIGGER " + name + ";";
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        }
        sqlite3_close(db);
    }
    // The balance of the account stored under `key`, read straight from the database.
    static std::int32_t StoredBalance(const std::string& key = "vcaAccount")
    {
        return nlohmann::json::parse(StoredText(key).value()).at("Balance").get<std::int32_t>();
    }

    QTemporaryDir m_folder;
};

} // namespace EconomyTests
