#pragma once

// The UI fixture over a private package folder (the controls' default templates copied
// from the built package, and pictures the tests draw into it) and a private app data
// folder for the settings.

#include "platform/Parlora/ParloraApplicationSettings.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/EarlierStoreCheck.h"
#include "tests/support/UiTestFixture.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <filesystem>
#include <string>

namespace UiTests {

// A finished task. The fake presenters do their work before returning it: coroutine
// lambdas with captures are not safe with this compiler.
inline QCoro::Task<> Done() { co_return; }

class UiControlsTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        TestSupport::EarlierStoreCheck::ExpectEarlierStoreClosed();
        const std::filesystem::path built = Runtime::StorageRoots::PackageFolder();
        std::filesystem::copy(built / "Parlora", Package() / "Parlora", std::filesystem::copy_options::recursive);
        Runtime::StorageRoots::SetPackageFolder(Package());
        // Settings the controls read (child mode) live in a private app data folder.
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
        TestSupport::EarlierStoreCheck::NoteStoreOfThisTest();
        Runtime::SettingsStore::SetCurrent(nullptr);
        Runtime::StorageRoots::SetAppDataFolder({});
        Runtime::StorageRoots::SetPackageFolder({});
    }

    std::filesystem::path Package() const { return std::filesystem::path(m_package.path().toStdString()); }

    // Writes a picture into the package and returns its address ("ms-appx:///Pictures/<name>").
    std::string WritePicture(const std::string& name, const QImage& image)
    {
        std::filesystem::create_directories(Package() / "Pictures");
        image.save(QString::fromStdString((Package() / "Pictures" / name).string()));
        return "ms-appx:///Pictures/" + name;
    }
    std::string WriteFilled(const std::string& name, QSize size, QColor color)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        return WritePicture(name, image);
    }

private:
    QTemporaryDir m_package;
    QTemporaryDir m_appData;
};

} // namespace UiTests
