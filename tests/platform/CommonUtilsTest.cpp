/*
 * Tests the UI-facing utilities: how CommonUtils hands work to the UI thread and builds package
 * URIs, when UIUtils allows the start-up popups, and how the layout helpers size, place and show
 * Qt Quick items. The settings cases run inside a Tests::TempSettings scope, so stored flags such
 * as the child-mode and push-notice keys start unset. The push-notice case installs its own device
 * as the current DeviceManager and clears it at the end. The layout cases use UiTestFixture to
 * resize a window, show items and run layout.
 */
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/ApplicationHelper.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/Utils/UIUtils.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/WinRTDeviceManager.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/Exceptions.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Grid.h"
#include "tests/platform/TempSettings.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/UiTestFixture.h"

#include <QQuickItem>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Veltrix::Utils::ApplicationHelper;
using Veltrix::Utils::CommonUtils;
using Veltrix::Utils::FrameworkElementExtensions;
using Veltrix::Utils::UIUtils;

namespace {

TEST(CommonUtilsTest, RunOnUIThread_InlineOnTheUiThreadAndBlockingElsewhere)
{
    // On the UI thread it runs at once
    bool ranInline = false;
    // The test body runs on the UI thread, so the lambda runs synchronously and ranInline is
    // already set when the call returns.
    CommonUtils::RunOnUIThread([&] { ranInline = Runtime::IsUiThread(); });
    EXPECT_TRUE(ranInline);

    // From a pool thread the caller waits until the UI thread ran it, and sees its failure
    std::atomic<bool> ranOnUi{false};
    std::atomic<bool> callerSawIt{false};
    std::atomic<bool> failureReached{false};
    // The pool lambda reads ranOnUi right after the call, so callerSawIt is only true if
    // RunOnUIThread waited for the UI thread; the second call checks that an exception thrown
    // there reaches the pool caller.
    Runtime::ThreadPool::Post([&] {
        CommonUtils::RunOnUIThread([&] { ranOnUi = Runtime::IsUiThread(); });
        callerSawIt = ranOnUi.load();
        try {
            CommonUtils::RunOnUIThread([] { throw std::runtime_error("failed on the UI thread"); });
        } catch (const std::runtime_error&) {
            failureReached = true;
        }
    });
    // The UI thread must be pumped here, otherwise the posted actions never run and the pool
    // thread stays blocked; PumpUntil returns false if the flag never turns true.
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return failureReached.load(); }));
    EXPECT_TRUE(callerSawIt);
}

TEST(CommonUtilsTest, RunOnMainThreadAsync_NeverRunsInline)
{
    bool ran = false;
    // Even from the UI thread the action is only queued; it runs when pending UI actions are
    // drained below.
    CommonUtils::RunOnMainThreadAsync([&] { ran = true; });
    EXPECT_FALSE(ran);
    Runtime::RunPendingUiActions();
    EXPECT_TRUE(ran);
}

TEST(CommonUtilsTest, CreatePlatformUri)
{
    // A leading slash is optional, the optional second argument becomes a folder right after the
    // scheme, and a missing path is an ArgumentException.
    EXPECT_EQ(CommonUtils::CreatePlatformUri("/Images/a.png"), "ms-appx:///Images/a.png");
    EXPECT_EQ(CommonUtils::CreatePlatformUri("/Images/a.png", "Parlora"), "ms-appx:///Parlora/Images/a.png");
    EXPECT_EQ(CommonUtils::CreatePlatformUri("Images/a.png"), "ms-appx:///Images/a.png");
    try {
        CommonUtils::CreatePlatformUri(std::nullopt);
        FAIL() << "no error";
    } catch (const Runtime::ArgumentException& error) {
        EXPECT_STREQ(error.what(), "Path cannot be null");
    }
}

TEST(UIUtilsTest, ChildModeQuestion_OnlyOnceAndOnlyWhileChildModeIsOff)
{
    Tests::TempSettings settings;
    // With fresh settings the child-mode question may be shown, and with the first argument false
    // the start-up result follows the second.
    EXPECT_TRUE(UIUtils::CanShowChildModesPopup());
    EXPECT_TRUE(UIUtils::CanShowStartupPopups(false, true));
    EXPECT_FALSE(UIUtils::CanShowStartupPopups(false, false));

    // Turning child mode on hides the question, and turning it off again is not enough once the
    // didShowChildMode key records that it was shown.
    Veltrix::Parlora::ParloraApplicationSettings::SetIsChildMode(true);
    EXPECT_FALSE(UIUtils::CanShowChildModesPopup());

    Veltrix::Parlora::ParloraApplicationSettings::SetIsChildMode(false);
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool>("didShowChildMode", false).SetValue(true);
    EXPECT_FALSE(UIUtils::CanShowChildModesPopup());
}

// A device that is online or not, as the test says.
class NetworkDevice : public Veltrix::WinUtils::WinRTDeviceManager {
public:
    // Read on every IsNetworkAvaliable call, so the test can flip connectivity between assertions
    // without installing the device again.
    bool online = true;
    bool IsNetworkAvaliable() override { return online; }
};

TEST(UIUtilsTest, PushNotice_OnlyOnlineAndOnlyUntilItWasShown)
{
    Tests::TempSettings settings;
    const auto device = std::make_shared<NetworkDevice>();
    // The push-notice checks read the network state through the current DeviceManager, so this
    // device must be installed first; it is reset to null at the end so later tests get the
    // default manager.
    Veltrix::WinUtils::DeviceManager::SetCurrent(device);

    // Online and never shown: the notice may be shown, also as the start-up popup
    EXPECT_TRUE(UIUtils::CanShowPushNotifications());
    EXPECT_TRUE(UIUtils::CanShowStartupPopups(true, false));

    // Offline: not now
    device->online = false;
    EXPECT_FALSE(UIUtils::CanShowPushNotifications());
    EXPECT_FALSE(UIUtils::CanShowStartupPopups(true, false));

    // Once the stored key says it was shown: never again, and the start-up popup falls
    // through to the child-mode question
    device->online = true;
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool>("didShowPushNotification", false).SetValue(true);
    EXPECT_FALSE(UIUtils::CanShowPushNotifications());
    EXPECT_FALSE(UIUtils::CanShowStartupPopups(true, false));
    // With the push notice already shown, true as the second argument lets the start-up popup fall
    // through to the child-mode question, which is still allowed.
    EXPECT_TRUE(UIUtils::CanShowStartupPopups(true, true));

    Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
}

class LayoutHelpersTest : public TestSupport::UiTestFixture {};

TEST_F(LayoutHelpersTest, ScreenSizes_FollowTheWindow)
{
    // ScreenRatio is width over height in single precision, 481 / 800 = 0.60125 here.
    Resize(481, 800);
    EXPECT_EQ(CommonUtils::ScreenWidth(), 481);
    EXPECT_DOUBLE_EQ(CommonUtils::PreciseScreenHeight(), 800.0);
    EXPECT_FLOAT_EQ(CommonUtils::ScreenRatio(), 481.0f / 800.0f);
    EXPECT_TRUE(CommonUtils::IsApplicationLandscape());   // a desktop window that is not full screen
    EXPECT_TRUE(CommonUtils::IsApplicationSnapped());
}

TEST_F(LayoutHelpersTest, FitVideoToScreen_OnALandscapeScreenKeepsTheFullHeightCentred)
{
    // Given a 1280 x 720 window and the 320 x 480 scene
    Resize(1280, 720);
    auto video = std::make_shared<QQuickItem>();
    Show(video);

    // The 320 x 480 scene scaled to the full 720 height is 480 wide, and the 800 pixels left over
    // of 1280 are split evenly, giving x = 400.
    ApplicationHelper::FitVideoToScreenInAspectRatio(video.get());
    UpdateLayout();

    // Then the desired width 480 fits: 480 x 720, centred (the ratio is single precision)
    EXPECT_NEAR(video->width(), 480, 0.001);
    EXPECT_EQ(video->height(), 720);
    EXPECT_NEAR(video->x(), 400, 0.001);
    EXPECT_EQ(video->y(), 0);
}

TEST_F(LayoutHelpersTest, TransformElementToFitBounds_FillsTheHeightAndCropsBothSides)
{
    auto scene = std::make_shared<QQuickItem>();
    scene->setSize({320, 480});
    Show(scene);

    // 960 high: scale 2, scene 640 wide in 600: 20 cropped each side
    ApplicationHelper::TransformElementToFitBounds(scene.get(), 600, 960);

    // Mapping both corners into the root panel and subtracting gives the rendered size after the
    // transform: 320 x 480 scaled by 960 / 480 = 2 is 640 x 960.
    const QPointF size = scene->mapToItem(&RootPanel(), QPointF(320, 480)) - scene->mapToItem(&RootPanel(), QPointF(0, 0));
    EXPECT_EQ(size, QPointF(640, 960));
    // The scene origin mapped into its parent lies 20 left of its x, the (640 - 600) / 2 cropped
    // on each side.
    EXPECT_NEAR(scene->mapToItem(scene->parentItem(), QPointF(0, 0)).x() - scene->x(), -20.0, 0.001);
}

TEST_F(LayoutHelpersTest, ShowAndFade_SetOpacityAndHitTesting)
{
    auto item = std::make_shared<QQuickItem>();
    // Fade makes the item fully transparent and takes it out of hit testing; Show restores both.
    FrameworkElementExtensions::Fade(item.get());
    EXPECT_EQ(item->opacity(), 0.0);
    EXPECT_FALSE(Runtime::Xaml::Element::IsHitTestVisible(item.get()));

    FrameworkElementExtensions::Show(item.get());
    EXPECT_EQ(item->opacity(), 1.0);
    EXPECT_TRUE(Runtime::Xaml::Element::IsHitTestVisible(item.get()));
}

TEST_F(LayoutHelpersTest, RegisterForNotification_CallsBackOnEachChange)
{
    auto item = std::make_shared<QQuickItem>();
    int calls = 0;
    FrameworkElementExtensions::RegisterForNotification(item.get(), "visible", [&] { ++calls; });
    // A property name the item lacks registers no callback, so the +100 handler never fires.
    FrameworkElementExtensions::RegisterForNotification(item.get(), "noSuchProperty", [&] { calls += 100; });

    // The second setVisible(false) leaves the property unchanged, so only the two real changes, to
    // false and back to true, call back, giving 2.
    item->setVisible(false);
    item->setVisible(false);
    item->setVisible(true);

    EXPECT_EQ(calls, 2);
}

} // namespace
