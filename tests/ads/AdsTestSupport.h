/*
 * AdsTest gives each test its own QTemporaryDir with data and package subfolders and points the
 * storage roots at them. It opens a settings store there and installs the fixture's clock and
 * device as current; TearDown clears them again in reverse order. TestDevice returns fixed
 * identity values, except Region and Network, which tests change. ReadText and WriteText move
 * whole files as raw bytes.
 */
#pragma once

// Shared set-up of the ads tests: private app data and package folders, a fresh
// settings store, a virtual clock, and a device whose facts and network the test sets.

#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/StorageManager.h"
#include "platform/WinUtils/WinRTDeviceManager.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/EarlierStoreCheck.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace AdsTests {

// Network is atomic so tests can switch it while ads code reads it through IsNetworkAvaliable.
class TestDevice final : public Veltrix::WinUtils::WinRTDeviceManager {
public:
    std::string UID() override { return "uid-1"; }
    std::string TwoLetterRegion() override { return Region; }
    std::string TwoLetterLanguage() override { return "de"; }
    bool IsNetworkAvaliable() override { return Network.load(); }
    PlatformPCL::Display::Size PhysicalScreenResolution() override { return {720, 1280}; }

    std::atomic<bool> Network{true};
    std::string Region = "DE";
};

inline std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

inline void WriteText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    // Parent folders are created first; the temporary stream is closed, and the file written out,
    // at the end of the statement.
    std::ofstream(file, std::ios::binary) << text;
}

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before this test opens its own store.
        TestSupport::EarlierStoreCheck::ExpectEarlierStoreClosed();
        Runtime::StorageRoots::SetAppDataFolder(m_folder.filePath("data").toStdString());
        Runtime::StorageRoots::SetPackageFolder(m_folder.filePath("package").toStdString());
        std::filesystem::create_directories(Runtime::StorageRoots::LocalFolder());
        std::filesystem::create_directories(Runtime::StorageRoots::PackageFolder());
        // Opened only after the roots point at this test's folders, so the store lives in its
        // temporary directory.
        Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open(Runtime::StorageRoots::SettingsFile()));
        // Cleared rather than installed, so no storage manager is current during the test.
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        Runtime::Clock::SetCurrent(Clock);
        Veltrix::WinUtils::DeviceManager::SetCurrent(Device);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order; the store is noted before it is cleared.
        Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
        Runtime::Clock::SetCurrent(nullptr);
        TestSupport::EarlierStoreCheck::NoteStoreOfThisTest();
        Runtime::SettingsStore::SetCurrent(nullptr);
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        Runtime::StorageRoots::SetPackageFolder({});
        Runtime::StorageRoots::SetAppDataFolder({});
    }

    std::filesystem::path LocalFile(const std::string& name) const { return Runtime::StorageRoots::LocalFolder() / name; }
    std::filesystem::path PackageFile(const std::string& name) const { return Runtime::StorageRoots::PackageFolder() / name; }

    // Declared before Clock and Device, so the folder is created first and, since members are
    // destroyed in reverse order, removed last together with its contents.
    QTemporaryDir m_folder;
    // A virtual clock lets tests move time with Advance instead of waiting.
    std::shared_ptr<Runtime::VirtualClock> Clock = std::make_shared<Runtime::VirtualClock>();
    std::shared_ptr<TestDevice> Device = std::make_shared<TestDevice>();
};

} // namespace AdsTests
