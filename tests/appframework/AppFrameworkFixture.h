#pragma once

// The app framework's start-up road on a private app data folder with the fake back end:
// a real app context, the facade's steps in the app's order, a recording game object, and
// fake screens that write into the game's call log.

#include "RecordingGame.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/ClipProviderGrid.h"
#include "tests/support/FakeBackEnd.h"

#include "Parlora/Veltrix/XAML/ChildLockControl.h"
#include "Parlora/Veltrix/XAML/NewsControl.h"
#include "Parlora/Veltrix/XAML/PopupNotification.h"
#include "appframework/AppContext.h"
#include "appframework/AppManager.h"
#include "economy/VirtualCurrency/Database/VcaDatabase.h"
#include "economy/VirtualCurrency/VirtualCurrencyPurchaseHelper.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Parlora/Events/PushNotificationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Parlora/ParloraSettings.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/CurlSockets.h"
#include "runtime/threading/ThreadPool.h"

#include <QUrl>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace AppFrameworkTests {

using namespace std::chrono_literals;

using TestSupport::EventsPath;
using TestSupport::GridPath;

// A device whose connection the test switches.
class SwitchableDevice final : public NetworkTests::FixedDevice {
public:
    bool IsNetworkAvaliable() override { return Connected.load(); }
    std::atomic<bool> Connected = true;
};

class AppFrameworkTest : public NetworkTests::NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        // The file logger starts again in this test's folder.
        Veltrix::WinUtils::Log::Logger::Cleanup();
        Veltrix::WinUtils::DeviceManager::SetCurrent(Network);
        Environment.Set("MIMBLET_SERVER_URL", Server.BaseUrl());
        Environment.Set("MIMBLET_EVENT_SIGNATURE", "dev0signature-0123456789abcdef-0123456");
        Veltrix::Core::ServiceSettings::Reload();
        Veltrix::Core::AppConfiguration::SetApplicationId("vxwinmimblet");
        Veltrix::Parlora::ParloraApplicationSettings::ResetProperties();
        Server.On("POST", EventsPath).Reply(TestSupport::FakeReply(200));
        Veltrix::Core::AppManager::ResetInstance();
        Veltrix::WinUtils::Launcher::SetOpener([log = Game->Log](const QUrl& url) {
            log->Add("open:" + url.toString(QUrl::FullyEncoded).toStdString());
            return true;
        });
        Veltrix::XAML::PopupNotification::SetPresenter([log = Game->Log](const std::string& text, std::int32_t durationMs) -> QCoro::Task<> {
            log->Add("notification:" + text + ":" + std::to_string(durationMs));
            co_return;
        });
    }
    void TearDown() override
    {
        EXPECT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        // A test that closed the app ended every transfer and began the close for good; the
        // next one talks HTTP again and runs before any close.
        Veltrix::WinUtils::Web::CurlSockets::Reopen();
        Veltrix::Navigation::NavigationManager::ApplicationClosing.Reset();
        Veltrix::Core::AppManager::ResetInstance();
        Veltrix::Core::AppContext::SetInstance(nullptr);
        Context.reset();
        TestSupport::ForgetClipProviderGrid();
        Veltrix::Parlora::Events::EventTracker::SetInstance(nullptr);
        Veltrix::Parlora::Events::PushNotificationManager::SetInstance(nullptr);
        EXPECT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        Veltrix::Parlora::VirtualCurrency::VirtualCurrencyPurchaseHelper::SetAppInitializedQuery(nullptr);
        Veltrix::Parlora::VirtualCurrency::Database::VcaDatabase::SetInstance(nullptr);
        Veltrix::WinUtils::Launcher::SetOpener(nullptr);
        Veltrix::XAML::PopupNotification::SetPresenter(nullptr);
        Veltrix::XAML::NewsControl::SetPresenter(nullptr);
        Veltrix::XAML::ChildLockControl::SetPresenter(nullptr);
        Veltrix::Core::AppConfiguration::SetHasBundledAddons(false);
        Veltrix::Core::AppConfiguration::SetBundledAddonIdsRegex(std::nullopt);
        Veltrix::Core::AppConfiguration::SetApplicationId(std::nullopt);
        Veltrix::Parlora::ParloraSettings::SetBuildMode(std::nullopt);
        Veltrix::Parlora::ParloraApplicationSettings::ResetProperties();
        Environment.Restore();
        Veltrix::Core::ServiceSettings::Reload();
        NetworkTest::TearDown();
    }

    // Main.Init: the app context is made and installed.
    void MakeContext()
    {
        Context = std::make_shared<Veltrix::Core::AppContext>();
        Veltrix::Core::AppContext::SetInstance(Context);
    }

    // The whole start-up road of the app, up to the first load of the main page.
    void StartApp()
    {
        using Veltrix::Core::AppManager;
        MakeContext();
        AppManager::BeforeAppInit();
        auto init = AppManager::AfterAppInit();
        RuntimeTests::Await(init);
        AppManager::BeforeMainLoaded(Game);
        AppManager::BeforeMainLoadedContinue();
        AppManager::AfterEngineInitialized();
        AppManager::EnterGameScreen("MainPage");
        AppManager::AfterMainLoaded();
    }

    std::shared_ptr<SwitchableDevice> Network = std::make_shared<SwitchableDevice>();
    TestSupport::FakeBackEnd Server;
    std::shared_ptr<Veltrix::Core::AppContext> Context;
    std::shared_ptr<RecordingGame> Game = std::make_shared<RecordingGame>();
};

} // namespace AppFrameworkTests
