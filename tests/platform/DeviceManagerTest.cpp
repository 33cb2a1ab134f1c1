#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/UserIdConverter.h"
#include "platform/WinUtils/WinRTDeviceManager.h"
#include "runtime/Exceptions.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/xaml/Window.h"
#include "tests/runtime/TaskTestSupport.h"

#include <QLocale>
#include <QQuickWindow>
#include <QUrl>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

using namespace Veltrix::WinUtils;
using Device::Resolution;
using PlatformPCL::Display::Size;

namespace {

// What the fake display requests saw, shared with the test.
class FakeDisplayRequest;

struct DisplayLog {
    int created = 0;
    int active = 0;
    int released = 0;
    bool failNextCreate = false;
    FakeDisplayRequest* request = nullptr;   // the last one created
};

class FakeDisplayRequest : public Runtime::DisplayRequest {
public:
    explicit FakeDisplayRequest(DisplayLog& log) : m_log(log) { m_log.request = this; }
    ~FakeDisplayRequest() override { m_log.request = nullptr; }
    void RequestActive() override
    {
        ++m_log.active;
        ++m_held;
    }
    void RequestRelease() override
    {
        ++m_log.released;
        --m_held;
    }
    bool IsActive() const override { return m_held > 0; }

    // The desktop refuses the newest request after the call returned.
    void Refuse()
    {
        --m_held;
        Failed(Runtime::PlatformException(Runtime::HResults::Fail, "Inhibit: refused"));
    }

private:
    DisplayLog& m_log;
    int m_held = 0;
};

// The device manager with its platform seams replaced: a chosen screen, a fake display
// request, and (for the phone-only paths) a list of installed apps.
class TestDeviceManager : public WinRTDeviceManager {
public:
    using WinRTDeviceManager::WinRTDeviceManager;
    using WinRTDeviceManager::ScreenInfo;

    ScreenInfo screen;
    DisplayLog display;
    std::optional<std::vector<QUuid>> installedApps;

    std::optional<std::vector<QUuid>> FindOurInstalledAppGuids() override { return installedApps; }

protected:
    ScreenInfo ReadScreen() override { return screen; }
    std::unique_ptr<Runtime::DisplayRequest> CreateDisplayRequest() override
    {
        if (std::exchange(display.failNextCreate, false))
            throw Runtime::PlatformException(Runtime::HResults::Fail, "no screen saver");
        ++display.created;
        return std::make_unique<FakeDisplayRequest>(display);
    }
};

std::shared_ptr<TestDeviceManager> ManagerWithScreen(double width, double height, double scale)
{
    auto manager = std::make_shared<TestDeviceManager>();
    manager->screen = {QRectF(0, 0, width, height), scale, 96, 96};
    return manager;
}

// Records what the launcher is asked to open, and says whether the desktop opened it.
class RecordingOpener {
public:
    RecordingOpener()
    {
        Launcher::SetOpener([this](const QUrl& url) {
            std::lock_guard lock(m_mutex);
            m_opened.push_back(url.toString().toStdString());
            return m_opens;
        });
    }
    ~RecordingOpener() { Launcher::SetOpener(nullptr); }

    std::vector<std::string> Opened()
    {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }
    void SetOpens(bool opens)
    {
        std::lock_guard lock(m_mutex);
        m_opens = opens;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_opened;
    bool m_opens = true;
};

// A private app data folder (the log goes there) and settings store for each test.
class DeviceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Runtime::StorageRoots::SetAppDataFolder(m_folder.path().toStdString());
        Log::FileLogger::Stop();   // the next line opens the log in this test's folder
        OpenStore();
    }
    void TearDown() override
    {
        Log::FileLogger::Stop();
        Runtime::SettingsStore::SetCurrent(nullptr);
        Runtime::StorageRoots::SetAppDataFolder({});
    }

    // Opens the settings file again, as the next run of the app would.
    void OpenStore()
    {
        Runtime::SettingsStore::SetCurrent(nullptr);
        m_store = Runtime::SettingsStore::Open(Runtime::StorageRoots::SettingsFile());
        Runtime::SettingsStore::SetCurrent(m_store);
    }

    Runtime::SettingsValues Settings() { return m_store->LocalSettings().Values(); }

    static std::string LogText() { return Veltrix::WinUtils::Log::FileLogger::ReadLog(); }

    std::filesystem::path Folder() const { return m_folder.path().toStdString(); }

private:
    QTemporaryDir m_folder;
    std::shared_ptr<Runtime::SettingsStore> m_store;
};

} // namespace

// Identifiers

TEST_F(DeviceManagerTest, Udid_FirstRunStoresARandomGuidThatLaterRunsKeep)
{
    // Given no stored identifier (this platform has no advertising id)
    const std::string udid = WinRTDeviceManager().UDID();

    // Then the UDID is a lower-case hyphenated GUID, stored under "udidGuid"
    EXPECT_FALSE(QUuid::fromString(QString::fromStdString(udid)).isNull());
    EXPECT_EQ(udid.size(), 36u);
    EXPECT_EQ(udid, QString::fromStdString(udid).toLower().toStdString());
    EXPECT_EQ(Settings().TryLookup<std::string>("udidGuid"), udid);
    EXPECT_FALSE(Settings().HasKey("udidAdv"));

    // When the app runs again over the reopened store
    OpenStore();
    WinRTDeviceManager nextRun;

    // Then it has the same UDID and UID
    EXPECT_EQ(nextRun.UDID(), udid);
    EXPECT_EQ(nextRun.UID(), WinRTDeviceManager().UID());
}

TEST_F(DeviceManagerTest, Udid_ConcurrentFirstCallersGetOneIdentifier)
{
    // Given two managers, neither of which has read the UDID yet
    WinRTDeviceManager first;
    WinRTDeviceManager second;
    constexpr int threads = 8;
    std::latch start(threads);
    std::vector<std::string> seen(threads);
    std::vector<std::jthread> callers;

    // When eight threads ask at once
    for (int i = 0; i < threads; ++i) {
        callers.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = (i % 2 ? first : second).UDID();
        });
    }
    callers.clear();

    // Then all got the identifier that was stored
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(Settings().TryLookup<std::string>("udidGuid"), seen.front());
}

TEST_F(DeviceManagerTest, Identifiers_StoredValuesComeFirst)
{
    Settings().Insert("udidGuid", "guid-udid");
    EXPECT_EQ(WinRTDeviceManager().UDID(), "guid-udid");

    Settings().Insert("udidAdv", "adv-udid");
    EXPECT_EQ(WinRTDeviceManager().UDID(), "adv-udid");

    // A UID carried over from an earlier edition wins over the derived one
    Settings().Insert("uidSL", "old-uid");
    EXPECT_EQ(WinRTDeviceManager().UID(), "old-uid");
}

TEST_F(DeviceManagerTest, Identifiers_AStoredValueOfAnotherTypeIsReplaced)
{
    Settings().Insert("udidGuid", 42);
    const std::string udid = WinRTDeviceManager().UDID();
    EXPECT_EQ(udid.size(), 36u);
    EXPECT_EQ(Settings().TryLookup<std::string>("udidGuid"), udid);
}

TEST_F(DeviceManagerTest, Uid_DerivedFromTheUdidIsStableDistinctAndNotStored)
{
    Settings().Insert("udidGuid", "0f8fad5b-d9cb-469f-a165-70867728950e");
    const std::string uid = WinRTDeviceManager().UID();
    EXPECT_EQ(uid, UserIdConverter::UdidToUid("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(WinRTDeviceManager().UID(), uid);
    EXPECT_FALSE(Settings().HasKey("uidSL"));

    Settings().Insert("udidGuid", "7c9e6679-7425-40de-944b-e07fc1f90ae7");
    EXPECT_NE(WinRTDeviceManager().UID(), uid);
}

TEST_F(DeviceManagerTest, Uid_UndefinedUdidIsAnError)
{
    Settings().Insert("udidGuid", "00000000");
    try {
        WinRTDeviceManager().UID();
        FAIL() << "no exception";
    } catch (const Runtime::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "UDID data is not defined");
    }
}

TEST(UserIdConverter, MakeSafeURL64String)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"QUJD", "QUJD"},
        {"QQ==", "QQ=="},            // its own padding stays
        {"a+b/cQ", "a-b_cQ=="},      // URL-safe alphabet, padded to a multiple of 4
        {"=a=b=c", "abc="},          // "=" anywhere is removed first
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserIdConverter::MakeSafeURL64String(c.text), c.expected) << c.text;
}

TEST(UserIdConverter, UdidToUidIsUrlSafeAndTellsUdidsApart)
{
    const std::string uid = UserIdConverter::UdidToUid("0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(uid, UserIdConverter::UdidToUid("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(uid.size() % 4, 0u);
    EXPECT_EQ(uid.find_first_of("+/"), std::string::npos);
    // 36 characters and six fillers: 42 bytes, 56 Base64 characters
    EXPECT_EQ(uid.size(), 56u);
    EXPECT_NE(UserIdConverter::UdidToUid("0f8fad5b-d9cb-469f-a165-70867728950f"), uid);
    // Short texts take only the fillers that fit
    EXPECT_EQ(UserIdConverter::UdidToUid("ab").size(), 4u);
}

// Screen

TEST(DeviceManager_Screen, ResolutionClasses)
{
    struct Case {
        double width, height, scale;
        Size physical;
        Resolution type;
    };
    const Case cases[] = {
        {640, 360, 3, Size(1920, 1080), Resolution::HD1080p},   // a 1080p phone in landscape
        {1366, 768, 1, Size(1366, 768), Resolution::WXGA},
        {854, 480, 1, Size(854, 480), Resolution::Unknown},    // FWVGA is never the class
        {1280, 720, 1.5, Size(1920, 1080), Resolution::HD1080p},
        {533.5, 320.2, 1.5, Size(800, 480), Resolution::WVGA}, // cut down to whole pixels
        {1920, 1200, 1, Size(1920, 1200), Resolution::Unknown},
    };
    for (const auto& c : cases) {
        auto manager = ManagerWithScreen(c.width, c.height, c.scale);
        EXPECT_EQ(manager->PhysicalScreenResolution(), c.physical) << c.width << "x" << c.height;
        EXPECT_EQ(manager->ScreenResolutionType(), c.type) << c.width << "x" << c.height;
    }

    auto phone = ManagerWithScreen(640, 360, 3);
    EXPECT_EQ(phone->PortraitResolutionSize(), Size(1080, 1920));
    EXPECT_TRUE(phone->Is1080p());
    EXPECT_FALSE(phone->Is720p());
    EXPECT_EQ(phone->ScaleFactor(), 3.0);

    auto fwvga = ManagerWithScreen(854, 480, 1);
    EXPECT_TRUE(fwvga->IsFWVGA());
    EXPECT_TRUE(ManagerWithScreen(800, 1280, 1)->IsWXGA());
}

TEST(DeviceManager_Screen, ResolutionIsTakenOnceAndNotBeforeTheScreenIsKnown)
{
    auto manager = ManagerWithScreen(0, 0, 0);
    EXPECT_EQ(manager->ScaleFactor(), 0.0);
    EXPECT_EQ(manager->PhysicalScreenResolution(), Size(0, 0));

    manager->screen = {QRectF(0, 0, 1280, 720), 1, 96, 96};
    EXPECT_EQ(manager->PhysicalScreenResolution(), Size(1280, 720));

    // A later change of the screen does not change it
    manager->screen = {QRectF(0, 0, 1920, 1080), 1, 96, 96};
    manager->Initialize();
    EXPECT_EQ(manager->PhysicalScreenResolution(), Size(1280, 720));
    EXPECT_EQ(manager->ScaleFactor(), 1.0);
}

TEST(DeviceManager_Screen, TheAppWindowAtInitialize)
{
    // Given a manager initialised before the app has a window: only the scale is known
    WinRTDeviceManager early;
    early.Initialize();
    EXPECT_GT(early.ScaleFactor(), 0);
    EXPECT_EQ(early.PhysicalScreenResolution(), Size(0, 0));

    // Given the app's window, 480 x 800 view pixels, when a manager is initialised
    QQuickWindow native;
    native.resize(480, 800);
    const Runtime::Xaml::Window window(native);
    WinRTDeviceManager manager;
    manager.Initialize();
    const double scale = native.devicePixelRatio();

    // Then a later change of the window does not change the resolution
    native.resize(1000, 700);
    EXPECT_EQ(manager.PhysicalScreenResolution(), Size(std::floor(480 * scale), std::floor(800 * scale)));
    EXPECT_EQ(manager.ScaleFactor(), scale);
    // and the early manager takes the window as it is at its first query after it came
    EXPECT_EQ(early.PhysicalScreenResolution(), Size(std::floor(1000 * scale), std::floor(700 * scale)));
}

// Device facts

TEST_F(DeviceManagerTest, DeviceFacts_FromTheSystemFiles)
{
    const auto root = Folder() / "root";
    const auto write = [&](const std::filesystem::path& relative, const std::string& text) {
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    };
    write("etc/os-release", "VERSION_ID=\"12\"\n");
    write("sys/class/dmi/id/product_name", "Desk 9000\n");
    write("sys/class/dmi/id/sys_vendor", "Acme\n");
    write("sys/class/dmi/id/bios_version", "1.07\n");
    write("proc/self/status", "VmRSS:\t  2048 kB\n");
    write("proc/meminfo", "MemTotal:  8192 kB\n");
    TestDeviceManager manager(root);

    // Model and maker are known once the manager is initialised
    try {
        manager.DeviceModel();
        FAIL() << "no exception";
    } catch (const Runtime::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "deviceInfo");
    }
    EXPECT_THROW(manager.DeviceManufacturer(), Runtime::ArgumentNullException);
    manager.Initialize();
    EXPECT_EQ(manager.DeviceModel(), "Desk 9000");
    EXPECT_EQ(manager.DeviceManufacturer(), "Acme");

    EXPECT_EQ(manager.OSVersion().ToString(), "12.0");
    EXPECT_EQ(manager.DeviceFirmwareVersion(), "1.07");
    EXPECT_EQ(manager.DeviceHardwareVersion(), "00000000");   // no product_version
    EXPECT_EQ(manager.AppCurrentMemoryUsage(), 2048u * 1024);
    EXPECT_EQ(manager.AppTotalMemoryUsage(), 8192u * 1024);

    // The identity the back end keys on
    EXPECT_EQ(manager.OSType(), Device::WinType::Windows);
    EXPECT_EQ(manager.OSFramework(), Device::WinFramework::WinRT);
    EXPECT_FALSE(manager.IsInKidsCornerMode());
    EXPECT_EQ(manager.InternalStoragePath(), Runtime::StorageRoots::LocalFolder().string());
}

TEST(DeviceManager_Facts, MemoryOfThisProcess)
{
    WinRTDeviceManager manager;
    const uint64_t current = manager.AppCurrentMemoryUsage();
    EXPECT_GT(current, 0u);
    EXPECT_GT(manager.AppTotalMemoryUsage(), current);
}

TEST(DeviceManager_Facts, LanguageAndRegionOfTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Austria));
    WinRTDeviceManager manager;
    EXPECT_EQ(manager.TwoLetterLanguage(), "de");
    EXPECT_EQ(manager.TwoLetterRegion(), "AT");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(manager.TwoLetterLanguage(), "en");
    EXPECT_EQ(manager.TwoLetterRegion(), "US");
    QLocale::setDefault(QLocale::system());
}

TEST_F(DeviceManagerTest, Network_WithoutABackendTheDefaultRouteDecides)
{
    struct Case {
        const char* routeInterface;   // nullptr: no default route
        const char* interfaceType;
        bool available;
        bool fast;
    };
    const Case cases[] = {
        {"eth0", "1", true, true},
        {"wwan0", "65534", true, false},
        {nullptr, "1", false, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const std::filesystem::path root = folder.path().toStdString();
        std::filesystem::create_directories(root / "proc/net");
        std::ofstream route(root / "proc/net/route");
        route << "Iface\tDestination\tGateway\tFlags\n";
        if (c.routeInterface) {
            route << c.routeInterface << "\t00000000\t0100A8C0\t0003\n";
            std::filesystem::create_directories(root / "sys/class/net" / c.routeInterface);
            std::ofstream(root / "sys/class/net" / c.routeInterface / "type") << c.interfaceType << "\n";
        }
        route.close();
        WinRTDeviceManager manager(root);   // not initialised: no network backend
        EXPECT_EQ(manager.IsNetworkAvaliable(), c.available) << (c.routeInterface ? c.routeInterface : "none");
        EXPECT_EQ(manager.FastInternetConnection(), c.fast) << (c.routeInterface ? c.routeInterface : "none");
    }
}

// Idle mode

TEST_F(DeviceManagerTest, IdleMode_KeepsTheScreenOnOnceAndLetsItGo)
{
    auto manager = std::make_shared<TestDeviceManager>();
    EXPECT_TRUE(manager->IdleModeEnabled());

    // Enabling idle mode with no active request does nothing
    manager->SetIdleMode(true);
    EXPECT_EQ(manager->display.active + manager->display.released, 0);

    // Disabling it twice requests the display once
    manager->SetIdleMode(false);
    manager->SetIdleMode(false);
    EXPECT_EQ(manager->display.active, 1);
    EXPECT_FALSE(manager->IdleModeEnabled());

    manager->SetIdleMode(true);
    EXPECT_EQ(manager->display.released, 1);
    EXPECT_TRUE(manager->IdleModeEnabled());

    // Resetting the idle timer takes the request and gives it back
    manager->ResetSleepIdleTimer();
    EXPECT_EQ(manager->display.active, 2);
    EXPECT_EQ(manager->display.released, 2);
    EXPECT_TRUE(manager->IdleModeEnabled());
    EXPECT_EQ(manager->display.created, 1);
}

TEST_F(DeviceManagerTest, IdleMode_AFailedRequestIsLoggedAndMadeAgainNextTime)
{
    auto manager = std::make_shared<TestDeviceManager>();
    manager->display.failNextCreate = true;

    manager->SetIdleMode(false);
    EXPECT_TRUE(manager->IdleModeEnabled());
    EXPECT_NE(LogText().find("Error creating DisplayRequest"), std::string::npos);

    manager->SetIdleMode(false);
    EXPECT_EQ(manager->display.created, 1);
    EXPECT_FALSE(manager->IdleModeEnabled());
}

TEST_F(DeviceManagerTest, IdleMode_ARefusalThatArrivesLaterIsLoggedAndFreesTheScreen)
{
    auto manager = std::make_shared<TestDeviceManager>();
    manager->SetIdleMode(false);
    ASSERT_FALSE(manager->IdleModeEnabled());

    // When the desktop refuses the request after the call returned
    manager->display.request->Refuse();

    // Then the failure is logged, idle mode is back, and the next call asks again
    EXPECT_NE(LogText().find("Error creating DisplayRequest"), std::string::npos);
    EXPECT_TRUE(manager->IdleModeEnabled());
    manager->SetIdleMode(false);
    EXPECT_EQ(manager->display.active, 2);
    EXPECT_FALSE(manager->IdleModeEnabled());
}

TEST_F(DeviceManagerTest, IdleMode_FromAnotherThreadRunsOnTheUiThread)
{
    auto manager = std::make_shared<TestDeviceManager>();
    std::jthread([&] { manager->SetIdleMode(false); }).join();
    EXPECT_EQ(manager->display.active, 0);   // queued, not run on the calling thread
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return manager->display.active == 1; }));
}

// The maker's other apps

TEST_F(DeviceManagerTest, Apps_ADesktopHasNoneAndLaunchesNothing)
{
    RecordingOpener launcher;
    WinRTDeviceManager desktop;
    const QUuid app = QUuid::createUuid();
    EXPECT_EQ(desktop.FindOurInstalledAppGuids(), std::nullopt);
    EXPECT_FALSE(desktop.IsAppInstalled(app));
    EXPECT_FALSE(desktop.OpenApp(app, DeviceManager::VxLaunchUriFormat));
    EXPECT_TRUE(launcher.Opened().empty());
}

TEST_F(DeviceManagerTest, Apps_OnAPhoneTheInstalledOnesLaunchThroughTheirScheme)
{
    // Given a phone (test double) with one of the maker's apps installed
    RecordingOpener launcher;
    TestDeviceManager phone;
    const QUuid installed = QUuid::fromString(QStringLiteral("{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}"));
    phone.installedApps = std::vector<QUuid>{installed};

    EXPECT_TRUE(phone.IsAppInstalled(installed));
    EXPECT_TRUE(phone.IsAppInstalled(std::string("1b4e28ba-2fa1-11d2-883f-0016d3cca427")));
    EXPECT_FALSE(phone.IsAppInstalled(std::string("not a guid")));
    EXPECT_FALSE(phone.IsAppInstalled(QUuid::createUuid()));

    // When it is opened, the launch address carries the GUID in lower case
    EXPECT_TRUE(phone.OpenApp(std::string("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"), DeviceManager::VxLaunchUriFormat));
    EXPECT_EQ(launcher.Opened(), std::vector<std::string>{"vx-1b4e28ba-2fa1-11d2-883f-0016d3cca427://"});
    EXPECT_FALSE(phone.OpenApp(QUuid::createUuid(), DeviceManager::VxLaunchUriFormat));

    // A failed launch is logged and reported as false
    launcher.SetOpens(false);
    EXPECT_FALSE(phone.OpenApp(installed, DeviceManager::VxLaunchUriFormat));
    EXPECT_NE(LogText().find("Cannot launch URI vx-1b4e28ba-2fa1-11d2-883f-0016d3cca427://"), std::string::npos);
}

// The process-wide manager

TEST(DeviceManager_Current, IsCreatedOnceAndReplaceableForTests)
{
    DeviceManager::SetCurrent(nullptr);
    const auto real = DeviceManager::Current();
    EXPECT_NE(std::dynamic_pointer_cast<WinRTDeviceManager>(real), nullptr);
    EXPECT_EQ(DeviceManager::Current(), real);

    const auto phone = std::make_shared<TestDeviceManager>();
    DeviceManager::SetCurrent(phone);
    EXPECT_EQ(DeviceManager::Current(), phone);
    DeviceManager::SetCurrent(nullptr);
    EXPECT_NE(DeviceManager::Current(), phone);
}
