#pragma once

// The recording screens' fixture: the UI test window over a private package folder (the
// built markup copied in, pictures the tests draw) and a private app data folder.

#include "runtime/storage/StorageRoots.h"
#include "tests/support/EarlierStoreCheck.h"
#include "tests/support/UiTestFixture.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <filesystem>
#include <string>

namespace RecordingTests {

class RecordingUiTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_package.isValid() && m_data.isValid());
        TestSupport::EarlierStoreCheck::ExpectEarlierStoreClosed();
        std::filesystem::copy(Runtime::StorageRoots::PackageFolder() / "Parlora", Package() / "Parlora",
                              std::filesystem::copy_options::recursive);
        Runtime::StorageRoots::SetPackageFolder(Package());
        Runtime::StorageRoots::SetAppDataFolder(m_data.path().toStdString());
        UiTestFixture::SetUp();
    }
    void TearDown() override
    {
        UiTestFixture::TearDown();
        // The settings the screens wrote are in this test's folder, removed with it.
        TestSupport::EarlierStoreCheck::NoteStoreOfThisTest();
        Runtime::SettingsStore::SetCurrent(nullptr);
        Runtime::StorageRoots::SetAppDataFolder({});
        Runtime::StorageRoots::SetPackageFolder({});
    }

    std::filesystem::path Package() const { return m_package.path().toStdString(); }

    // A picture of one colour in the package; its address.
    std::string WriteFilled(const std::string& name, QSize size, QColor colour)
    {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(QString::fromStdString((Package() / name).string())));
        return "ms-appx:///" + name;
    }

private:
    QTemporaryDir m_package;
    QTemporaryDir m_data;
};

} // namespace RecordingTests
