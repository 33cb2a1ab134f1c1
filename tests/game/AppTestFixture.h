#pragma once

// The UI fixture with a private app data folder (settings such as child mode and the
// age gate's answer), the built package's markup, and the replaceable clock.

#include "platform/Parlora/ParloraApplicationSettings.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/UiTestFixture.h"

#include <QTemporaryDir>

#include <filesystem>

namespace AppTests {

class AppTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        Runtime::StorageRoots::SetAppDataFolder(std::filesystem::path(m_appData.path().toStdString()));
        Veltrix::Parlora::ParloraApplicationSettings::ResetProperties();
        Veltrix::Parlora::ParloraApplicationSettings::SetIsChildMode(false);
        UiTestFixture::SetUp();
    }
    void TearDown() override
    {
        UiTestFixture::TearDown();
        Veltrix::Parlora::ParloraApplicationSettings::ResetProperties();
        Runtime::StorageRoots::SetAppDataFolder({});
    }

private:
    QTemporaryDir m_appData;
};

} // namespace AppTests
