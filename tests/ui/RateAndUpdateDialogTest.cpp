/*
 * Drives the rate dialog and the app-update dialog through a fixture that fakes the network state
 * and the store address. The fixture records every address the launcher is asked to open instead
 * of opening it. Rate runs ShowRateAsync into an optional, and Popup shows an item and flags when
 * that wait ends. The tests advance simulated time, then tap, press Escape or check timers. SetUp
 * clears the stored rating, so each test starts where the rate dialog may still be offered.
 */
#include "GateTestFixture.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/XAML/AppUpdateDialog.h"
#include "Parlora/Veltrix/XAML/RateDialogControl.h"

#include "platform/Core/ServiceSettings.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "platform/WinUtils/WinRTDeviceManager.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/TextBlock.h"
#include "tests/support/ScopedEnvironment.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::Navigation::NavigationManager;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::XAML::AppUpdateDialog;
using Veltrix::XAML::RateDialogControl;

// A device whose connection the test switches.
class SwitchableDevice final : public Veltrix::WinUtils::WinRTDeviceManager {
public:
    // SetUp makes this device current, so the Online flag the tests flip is the network state the
    // dialogs see.
    bool IsNetworkAvaliable() override { return Online; }
    bool Online = true;
};

class RateAndUpdateDialogTest : public GateTest {
protected:
    void SetUp() override
    {
        // The device, the cleared rating and the recording opener must all be in place before a
        // test shows any dialog.
        GateTest::SetUp();
        Veltrix::WinUtils::DeviceManager::SetCurrent(m_device);
        // Clearing the stored rating (default -1) resets DidRate, so the once-per-installation
        // rule starts fresh.
        Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::int32_t>(RateDialogControl::RatingKey, -1).Clear();
        auto& theme = Veltrix::UI::Themes::UITheme::Values();
        theme.RateTitle = "Do you like\\n the app?";
        theme.RateItNow = "Rate it now";
        theme.RateNotNow = "Not now";
        theme.RateDontLike = "I don't like it";
        theme.AppUpdateDialogBackgroundUri = Ui("dialog_background.9.png");
        theme.DefaultButtonBackgroundUri = Ui("button_background.9.png");
        Veltrix::WinUtils::Launcher::SetOpener([this](const QUrl& url) {
            m_opened.push_back(url.toString().toStdString());
            return true;
        });
        SetStoreUrl("https://store.example/app");
    }
    void TearDown() override
    {
        // Runs in reverse of SetUp. The environment is restored before the settings reload, so the
        // reload picks up the earlier store address.
        m_environment.Restore();
        Veltrix::Core::ServiceSettings::Reload();
        Veltrix::WinUtils::Launcher::SetOpener(nullptr);
        Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
        GateTest::TearDown();
    }

    void SetStoreUrl(const std::optional<std::string>& address)
    {
        // nullopt stands for no store page. ServiceSettings must reload before a dialog sees the
        // change.
        m_environment.Set("MIMBLET_STORE_URL", address);
        Veltrix::Core::ServiceSettings::Reload();
    }
    TestSupport::ScopedEnvironment m_environment;
    // The result is written into a caller-owned optional, so the caller keeps both the task and
    // the optional alive until it settles.
    QCoro::Task<> Rate(std::optional<std::int32_t>& out) { out = co_await RateDialogControl::ShowRateAsync(); }
    QCoro::Task<> Popup(std::shared_ptr<QQuickItem> item)
    {
        co_await Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(std::move(item), 0, true);
        m_popupClosed = true;
    }
    void Tap(const QQuickItem* item)
    {
        UpdateLayout();
        Click(item, {item->width() / 2, item->height() / 2});
    }
    RateDialogControl* ShownRate() { return dynamic_cast<RateDialogControl*>(NavigationManager::RootPopup()); }

    std::shared_ptr<SwitchableDevice> m_device = std::make_shared<SwitchableDevice>();
    std::vector<std::string> m_opened;
    bool m_popupClosed = false;
};

// Shown once per installation, whichever way it is closed; a second call waits for the
// first and then returns the stored value without showing anything.
TEST_F(RateAndUpdateDialogTest, RateIsShownOnceAndConcurrentCallsWaitForEachOther)
{
    std::optional<std::int32_t> first;
    std::optional<std::int32_t> second;
    // Both tasks stay alive in locals. The second call waits for the first, and both get the back
    // key's result of 0.
    auto a = Rate(first);
    auto b = Rate(second);
    Settle(300ms);
    RateDialogControl* dialog = ShownRate();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetElement<Runtime::Xaml::TextBlock>("RateTitleElement")->Text().toStdString(), "Do you like the app?");
    KeyClick(Qt::Key_Escape);   // the back key
    Settle(300ms);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(*first, 0);
    EXPECT_EQ(*second, 0);
    EXPECT_EQ(ShownRate(), nullptr);
    // Closing with the back key still counts as rated.
    EXPECT_TRUE(RateDialogControl::DidRate());
}

// Offline, in child mode, or with no store page to open, nothing is shown or stored.
TEST_F(RateAndUpdateDialogTest, RateIsSkippedOfflineInChildModeOrWithoutAStorePageAndOfferedLater)
{
    struct Case {
        bool online;
        bool childMode;
        bool storePage;
    };
    for (const auto& [online, childMode, storePage] : {Case{false, false, true}, Case{true, true, true}, Case{true, false, false}}) {
        SCOPED_TRACE(testing::Message() << online << childMode << storePage);
        m_device->Online = online;
        ParloraApplicationSettings::SetIsChildMode(childMode);
        SetStoreUrl(storePage ? std::optional<std::string>("https://store.example/app") : std::nullopt);
        std::optional<std::int32_t> rating;
        auto task = Rate(rating);
        Settle(300ms);
        ASSERT_TRUE(rating);
        // A skipped call returns -1 and stores nothing, so DidRate stays false and the dialog is
        // offered again later.
        EXPECT_EQ(*rating, -1);
        EXPECT_EQ(ShownRate(), nullptr);
        EXPECT_FALSE(RateDialogControl::DidRate());
    }
    // Online again, out of child mode, with a store page: "Rate it" opens it.
    m_device->Online = true;
    ParloraApplicationSettings::SetIsChildMode(false);
    SetStoreUrl("https://store.example/app");
    std::optional<std::int32_t> rating;
    auto task = Rate(rating);
    Settle(300ms);
    ASSERT_NE(ShownRate(), nullptr);
    Tap(ShownRate()->GetElement<QQuickItem>("ButtonRateIt"));
    Settle(300ms);
    ASSERT_TRUE(rating);
    // "Rate it" also gives 0 and passes the store address to the recording opener.
    EXPECT_EQ(*rating, 0);
    EXPECT_EQ(m_opened, std::vector<std::string>{"https://store.example/app"});
}

TEST_F(RateAndUpdateDialogTest, UpdateDialogClosesItselfAfter7000MsAndANoticeAfter5000Ms)
{
    const struct {
        std::optional<std::string> message;
        std::chrono::milliseconds closesAfter;
        const char* shownGrid;
    } cases[] = {{std::nullopt, 7000ms, "UpdateMessageGrid"}, {"The privacy terms changed.", 5000ms, "PolicyMessageGrid"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownGrid);
        auto dialog = c.message ? std::make_shared<AppUpdateDialog>("https://example.com/x", *c.message)
                                : std::make_shared<AppUpdateDialog>("https://example.com/x");
        EXPECT_EQ(Element::GetVisibility(dialog->GetElement<QQuickItem>(c.shownGrid)), Visibility::Visible);
        EXPECT_EQ(Element::GetVisibility(dialog->GetElement<QQuickItem>("CloseButton")), Visibility::Collapsed);
        int finished = 0;
        dialog->Finished.connect([&finished] { ++finished; });
        m_popupClosed = false;
        auto task = Popup(dialog);
        // Settling one millisecond short and then the last one pins the auto close to exactly the
        // stated delay.
        Settle(c.closesAfter - 1ms);
        EXPECT_EQ(finished, 0);
        Settle(1ms);
        EXPECT_EQ(finished, 1);
        Settle(100ms);
        EXPECT_TRUE(m_popupClosed);
        // Closing by timer finishes the dialog without opening its address.
        EXPECT_TRUE(m_opened.empty());
    }
}

// A tap closes the dialog first, then opens its address; a second tap, or the auto
// close coming later, does nothing more.
TEST_F(RateAndUpdateDialogTest, ATapClosesTheDialogOnceAndOpensItsAddress)
{
    auto dialog = std::make_shared<AppUpdateDialog>("https://example.com/update");
    int finished = 0;
    dialog->Finished.connect([&finished] { ++finished; });
    auto task = Popup(dialog);
    Settle(1600ms);   // slid in
    QQuickItem* banner = dialog->GetElement<QQuickItem>("UpdateMessageGrid");
    Tap(banner);
    Tap(banner);
    // This runs past the 7000 ms auto close. The first tap already closed the dialog, so Finished
    // stays at 1 and one address was opened.
    Settle(8000ms);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(dialog->IsClosed());
    EXPECT_EQ(m_opened, std::vector<std::string>{"https://example.com/update"});
}

TEST_F(RateAndUpdateDialogTest, Screens)
{
    std::optional<std::int32_t> rating;
    // Each task is held in a local for the whole test, so its dialog stays alive while the
    // screenshots are taken.
    auto rate = Rate(rating);
    Settle(300ms);
    ShootBothSizes("rate_dialog", [](const QImage& image) { EXPECT_FALSE(image.isNull()); });
    KeyClick(Qt::Key_Escape);
    Settle(300ms);

    auto update = std::make_shared<AppUpdateDialog>("https://example.com/update");
    auto shown = Popup(update);
    Settle(1600ms);
    ShootBothSizes("app_update_dialog", [](const QImage& image) { EXPECT_FALSE(image.isNull()); });
    // The update dialog is closed before the notice is shown, so each screenshot holds one dialog.
    update->Close();
    Settle(100ms);
    auto notice = std::make_shared<AppUpdateDialog>("https://example.com/privacy", "We changed our privacy terms. Tap to read them.");
    auto noticeShown = Popup(notice);
    Settle(1600ms);
    ShootBothSizes("privacy_notice_dialog", [](const QImage& image) { EXPECT_FALSE(image.isNull()); });
}

} // namespace
} // namespace UiTests
