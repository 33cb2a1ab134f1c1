#pragma once

// The UI fixture with a private app data folder (settings such as child mode and the
// age gate's answer), the built package's markup, and the replaceable clock.

#include "economy/VirtualCurrency/Database/VcaDatabase.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/EarlierStoreCheck.h"
#include "tests/support/UiTestFixture.h"

#include <QTemporaryDir>

#include <filesystem>

namespace AppTests {

class AppTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        TestSupport::EarlierStoreCheck::ExpectEarlierStoreClosed();
        Runtime::StorageRoots::SetAppDataFolder(std::filesystem::path(m_appData.path().toStdString()));
        // Each test's store is its own, in its own folder: a store kept from an earlier
        // test would live on in a folder that test removed.
        Runtime::SettingsStore::SetCurrent(nullptr);
        Veltrix::Parlora::ParloraApplicationSettings::ResetProperties();
        Veltrix::Parlora::ParloraApplicationSettings::SetIsChildMode(false);
        UiTestFixture::SetUp();
    }
    void TearDown() override
    {
        UiTestFixture::TearDown();
        Veltrix::Parlora::ParloraApplicationSettings::ResetProperties();
        // The currency's tables, made on first use, are kept in this test's store.
        Veltrix::Parlora::VirtualCurrency::Database::VcaDatabase::SetInstance(nullptr);
        TestSupport::EarlierStoreCheck::NoteStoreOfThisTest();
        Runtime::SettingsStore::SetCurrent(nullptr);
        Runtime::StorageRoots::SetAppDataFolder({});
    }

private:
    QTemporaryDir m_appData;
};

} // namespace AppTests
