#pragma once

// Shared set-up of the network tests: a private app data and package folder, a fresh
// settings store, a virtual clock, a device with fixed facts, and back-end bases taken
// from the environment (as CI would set them).

#include "network/Data/AppData.h"
#include "network/Data/UserData.h"
#include "network/Mail/IEmailComposer.h"
#include "network/Utils/ApplicationInfoHelper.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/StorageManager.h"
#include "platform/WinUtils/WinRTDeviceManager.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/EarlierStoreCheck.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/ScopedEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace NetworkTests {

using TestSupport::EventsPath;
using TestSupport::GridPath;

// An e-mail composer that keeps what it was asked to send.
class RecordingComposer final : public Veltrix::Gleamnet::Mail::IEmailComposer {
public:
    QCoro::Task<bool> Compose(Veltrix::Gleamnet::Mail::EmailMessage message) override
    {
        Messages.push_back(std::move(message));
        co_return true;
    }
    std::vector<Veltrix::Gleamnet::Mail::EmailMessage> Messages;
};

// A device whose back-end facts are fixed.
class FixedDevice : public Veltrix::WinUtils::WinRTDeviceManager {
public:
    std::string UID() override { return "uid-1"; }
    std::string DeviceModel() override { return "Model X"; }
    std::string DeviceManufacturer() override { return "Maker"; }
    Runtime::Version OSVersion() override { return *Runtime::Version::Parse("6.1.0"); }
    Veltrix::WinUtils::Device::WinType OSType() override { return Veltrix::WinUtils::Device::WinType::Windows; }
    PlatformPCL::Display::Size PhysicalScreenResolution() override { return {1920.5, 1080}; }
    std::string TwoLetterRegion() override { return "DE"; }
    std::string TwoLetterLanguage() override { return "de"; }
    bool IsInKidsCornerMode() override { return false; }
    bool FastInternetConnection() override { return Wifi; }
    std::optional<std::vector<QUuid>> FindOurInstalledAppGuids() override { return Apps; }

    bool Wifi = true;
    std::optional<std::vector<QUuid>> Apps;
};

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestSupport::EarlierStoreCheck::ExpectEarlierStoreClosed();
        Runtime::StorageRoots::SetAppDataFolder(m_folder.filePath("data").toStdString());
        Runtime::StorageRoots::SetPackageFolder(m_folder.filePath("package").toStdString());
        WriteManifest("1.2.3.4");
        OpenStore();
        Runtime::Clock::SetCurrent(Clock);
        Veltrix::WinUtils::DeviceManager::SetCurrent(Device);
    }
    void TearDown() override
    {
        Environment.Restore();
        Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
        Runtime::Clock::SetCurrent(nullptr);
        // The settings read through the app's settings class are bound to this test's store.
        Veltrix::Parlora::ParloraApplicationSettings::ResetProperties();
        TestSupport::EarlierStoreCheck::NoteStoreOfThisTest();
        Runtime::SettingsStore::SetCurrent(nullptr);
        Veltrix::Gleamnet::Utils::ApplicationInfoHelper::Reset();
        Runtime::StorageRoots::SetPackageFolder({});
        Runtime::StorageRoots::SetAppDataFolder({});
    }

    // Opens the settings file again, as the next run of the app would.
    void OpenStore()
    {
        Runtime::SettingsStore::SetCurrent(nullptr);
        Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open(Runtime::StorageRoots::SettingsFile()));
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
    }

    void WriteManifest(const std::string& version, const std::string& title = "Mimblet")
    {
        std::filesystem::create_directories(Runtime::StorageRoots::PackageFolder() / "Assets");
        std::ofstream(Runtime::StorageRoots::PackageFolder() / "Assets" / "AppxManifest.xml")
            << "<?xml version=\"1.0\"?>\n<Package xmlns=\"http://schemas.microsoft.com/appx/2010/manifest\">"
            << "<Identity Name=\"M\" Publisher=\"CN=6f1c2a7e-4b3d-4e8a-9c15-2d7b0e9f4a61\" Version=\"" << version << "\"/>"
            << "<Properties><DisplayName>" << title << "</DisplayName><PublisherDisplayName>Dev</PublisherDisplayName>"
            << "</Properties></Package>";
        Veltrix::Gleamnet::Utils::ApplicationInfoHelper::Reset();
    }

    // The identity as the app context makes it.
    std::shared_ptr<Veltrix::Gleamnet::Data::AppData> MakeAppData(bool devel = false)
    {
        auto settings = std::make_shared<Veltrix::Gleamnet::Settings::AppSettings>();
        settings->SetApplicationId("vxwinmimblet");
        settings->SetDevelPlatform(devel);
        auto appData = std::make_shared<Veltrix::Gleamnet::Data::AppData>();
        appData->SetSettings(settings);
        appData->Init();
        return appData;
    }

    QTemporaryDir m_folder;
    std::shared_ptr<Runtime::VirtualClock> Clock = std::make_shared<Runtime::VirtualClock>();
    std::shared_ptr<FixedDevice> Device = std::make_shared<FixedDevice>();

    // The environment a test sets (the back-end addresses), put back when it ends.
    TestSupport::ScopedEnvironment Environment;
};

} // namespace NetworkTests
