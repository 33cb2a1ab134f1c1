// The start-up popups through the app's popup host: the real dialog control and bubble
// on a page, the settings they write, and the game's playback held while they show.

#include "DialogTestFixture.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/XAML/DialogControl.h"
#include "Parlora/Veltrix/XAML/PopupNotification.h"
#include "appframework/AppManager.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Localization/ILocalizationManager.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/PopupHost.h"
#include "platform/Utils/UIUtils.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "platform/WinUtils/WinRTDeviceManager.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Window.h"

#include <gtest/gtest.h>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Veltrix::Navigation::NavigationManager;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::Parlora::Localization::LocalizationManager;
using Veltrix::Utils::PopupHost;
using Veltrix::Utils::UIUtils;
using Veltrix::XAML::DialogControl;
using Veltrix::XAML::PopupNotification;
using Strings = std::vector<std::string>;

class OnlineDevice : public Veltrix::WinUtils::WinRTDeviceManager {
public:
    bool online = true;
    bool IsNetworkAvaliable() override { return online; }
};

// Every text is its own name, so the tests see which text a screen shows.
class NamedStrings : public Veltrix::Parlora::Localization::ILocalizationManager {
public:
    Veltrix::Parlora::Localization::StringCandidate GetLocalizedString(std::string_view name) override
    {
        Veltrix::Parlora::Localization::StringCandidate text;
        text.Value = std::string(name);
        text.IsValidMatch = true;
        return text;
    }
};

class StartupPopupsTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        LocalizationManager::SetMasterLocalizationManager(std::make_shared<NamedStrings>());
        ForgetShown();
        Veltrix::WinUtils::DeviceManager::SetCurrent(m_device);
        // The app's calls, with its playback switch recorded.
        auto calls = Veltrix::Core::AppManager::PopupHostCalls();
        calls.preventGamePlayback = [this](const std::string& reason) { m_playback.push_back("prevent " + reason); };
        calls.allowGamePlayback = [this](const std::string& reason) { m_playback.push_back("allow " + reason); };
        PopupHost::Install(std::move(calls));
    }
    void TearDown() override
    {
        PopupHost::Install({});
        LocalizationManager::SetMasterLocalizationManager(nullptr);
        Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
        DialogTest::TearDown();
    }

    // The local settings outlive a test: nothing was asked yet.
    static void ForgetShown()
    {
        Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool>("didShowPushNotification", false).SetValue(false);
        Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool>("didShowChildMode", false).SetValue(false);
    }

    // Starts the popups; `m_done` counts the calls that ended.
    void Start(bool notifications, bool childMode, bool pauseApp = true)
    {
        Runtime::Forget(Run(notifications, childMode, pauseApp));
        Settle(300ms);
        UpdateLayout();
    }
    QCoro::Task<> Run(bool notifications, bool childMode, bool pauseApp)
    {
        co_await UIUtils::ShowStartupPopupsAsync(notifications, childMode, pauseApp);
        ++m_done;
    }

    DialogControl* Dialog() const { return dynamic_cast<DialogControl*>(NavigationManager::RootPopup()); }
    // Presses the dialog's button with this index and lets it close.
    void Press(int index)
    {
        auto* dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        const auto buttons = Runtime::Xaml::Element::Children(dialog->GetElement<QQuickItem>("ButtonsGridPlaceholderElement"));
        ASSERT_LT(index, static_cast<int>(buttons.size()));
        Click(buttons[index], {buttons[index]->width() / 2, buttons[index]->height() / 2});
        Settle(300ms);   // the rest of its fade-in
        Settle(300ms);   // its fade-out
    }

    std::shared_ptr<OnlineDevice> m_device = std::make_shared<OnlineDevice>();
    Strings m_playback;
    int m_done = 0;
};

const Strings HeldOnce{"prevent StartupPopups", "allow StartupPopups"};

TEST_F(StartupPopupsTest, ChildModeQuestion_YesTurnsChildModeOnAndShowsTheBubble)
{
    Start(false, true);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->Title(), "CHILDMODETITLE");
    EXPECT_EQ(Dialog()->Message(), "ChildmodeEnableDialog");
    EXPECT_FALSE(Dialog()->ShowCloseButton());
    EXPECT_EQ(m_playback, Strings{"prevent StartupPopups"});

    Press(0);
    auto* bubble = dynamic_cast<PopupNotification*>(NavigationManager::RootPopup());
    ASSERT_NE(bubble, nullptr) << "the child-mode bubble";
    EXPECT_EQ(bubble->FirstText() + bubble->SecondText(), LocalizationManager::ChildmodeBubble());
    EXPECT_EQ(m_done, 1) << "the bubble is awaited until it is on screen";
    EXPECT_EQ(m_playback, HeldOnce);
    EXPECT_TRUE(ParloraApplicationSettings::IsChildMode());
    EXPECT_FALSE(UIUtils::CanShowChildModesPopup());

    Settle(10300ms);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr) << "the bubble hides after its 10 s";
}

// No, and the back key (which answers -1), turn child mode off; either way it is asked once.
TEST_F(StartupPopupsTest, ChildModeQuestion_NoOrBackKeyLeavesItOff_AndAsksOnlyOnce)
{
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "back key" : "No");
        ForgetShown();
        m_playback.clear();
        Start(false, true);
        if (back) {
            AppWindow().RequestBack();
            Settle(300ms);
        } else {
            Press(1);
        }
        EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
        EXPECT_FALSE(ParloraApplicationSettings::IsChildMode());
        EXPECT_EQ(m_playback, HeldOnce);
    }

    // Asked already: nothing shows and the playback is never held.
    m_playback.clear();
    Start(false, true);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    EXPECT_TRUE(m_playback.empty());
    EXPECT_EQ(m_done, 3);
}

// The notice's Ok turns push notifications on, its close button off; then the child-mode
// question follows under the same hold, after a short pause.
TEST_F(StartupPopupsTest, PushNotice_OkOrCloseSetsPushNotifications_ThenTheChildModeQuestion)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "Ok" : "close");
        ForgetShown();
        ParloraApplicationSettings::SetPushNotifications(!ok);
        m_playback.clear();
        Start(true, true);
        ASSERT_NE(Dialog(), nullptr);
        EXPECT_EQ(Dialog()->Message(), "NotificationsSummary");
        EXPECT_TRUE(Dialog()->ShowCloseButton());
        if (ok) {
            Press(0);
        } else {
            Click(Dialog()->GetElement<QQuickItem>("CloseButtonElement"), {22, 22});
            Settle(300ms);
            Settle(300ms);
        }
        EXPECT_EQ(ParloraApplicationSettings::PushNotifications(), ok);
        EXPECT_FALSE(UIUtils::CanShowPushNotifications());

        Settle(300ms);   // the pause after the notice
        ASSERT_NE(Dialog(), nullptr) << "the child-mode question";
        Press(1);
        EXPECT_EQ(m_playback, HeldOnce);
    }

    // Offline the notice is not shown.
    m_device->online = false;
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool>("didShowPushNotification", false).SetValue(false);
    Start(true, false);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
}

// A second call waits for the first; by then the question was asked, so it shows nothing.
TEST_F(StartupPopupsTest, TwoCallsAtOnce_TheSecondWaitsAndFindsTheQuestionAsked)
{
    Start(false, true);
    Start(false, true);
    EXPECT_EQ(m_done, 0);
    Press(1);
    EXPECT_EQ(m_done, 2);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    EXPECT_EQ(m_playback, HeldOnce);
}

// The no-internet notification stays until closed, and its task ends then.
TEST_F(StartupPopupsTest, NoInternetDialog_StaysUntilClosed)
{
    bool closed = false;
    Runtime::Forget([](bool& closed) -> QCoro::Task<> {
        co_await Veltrix::Utils::CommonUtils::ShowNoInternetDialogAsync();
        closed = true;
    }(closed));
    Settle(60000ms);
    auto* bubble = dynamic_cast<PopupNotification*>(NavigationManager::RootPopup());
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->FirstText(), LocalizationManager::NoInternetConnection());
    EXPECT_FALSE(closed);
    bubble->Hide();
    Settle(10ms);
    EXPECT_TRUE(closed);
}

} // namespace
} // namespace UiTests
