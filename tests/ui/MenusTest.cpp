/*
 * Drives the info menu and the settings menu with their rows, links, child mode switch and the
 * pages they open, plus the helpers behind them: the local data eraser and the daily reminder's
 * timing and reward window. Many tests set process-wide state (build mode, grid links source,
 * device manager, launcher opener, event tracker, resource map, theme values, environment), which
 * each either resets at its end or leaves to the fixture's TearDown. Popups are shown through
 * ShowAsPopupAsync and given time with Settle, and pages opened on top are closed with the
 * window's back request.
 */
#include "DialogTestFixture.h"
#include "ScreenshotLook.h"

#include "Parlora/Veltrix/UI/SwitchButton.h"
#include "Parlora/Veltrix/Utils/DailyReminderManager.h"
#include "Parlora/Veltrix/Utils/DefaultDailyReminderManager.h"
#include "Parlora/Veltrix/XAML/CheckboxWithTimePickerSettingsEntry.h"
#include "Parlora/Veltrix/XAML/ChildLockControl.h"
#include "Parlora/Veltrix/XAML/Info.h"
#include "Parlora/Veltrix/XAML/LocalDataEraser.h"
#include "Parlora/Veltrix/XAML/SettingsMenu.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Parlora/ParloraSettings.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/globalization/ResourceMap.h"
#include "runtime/xaml/Window.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "runtime/xaml/CheckBox.h"
#include "runtime/xaml/ComboBox.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ScrollViewer.h"
#include "runtime/xaml/StackPanel.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/TextBox.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/WinRTDeviceManager.h"
#include "runtime/xaml/Hyperlink.h"
#include "Parlora/Veltrix/XAML/WebPage.h"
#include "tests/support/RecordingEventTracker.h"

#include <QUrl>
#include "runtime/xaml/TimePicker.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <optional>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::Parlora::ParloraSettings;
using Veltrix::Parlora::SettingsProperty;
using Veltrix::Utils::DefaultDailyReminderManager;
using Veltrix::XAML::ChildLockControl;
using Veltrix::XAML::ChildLockResult;
using Veltrix::XAML::Info;
using Veltrix::XAML::SettingsMenu;

class MenusTest : public DialogTest {
protected:
    void TearDown() override
    {
        ChildLockControl::SetPresenter(nullptr);
        ParloraSettings::SetBuildMode(std::nullopt);
        SettingsMenu::ResetAvailableSettings();
        Info::ResetAvailableItems();
        Info::SetGridLinksSource(nullptr);
        Veltrix::Utils::DailyReminderManager::SetCurrent(nullptr);
        Veltrix::Utils::DailyReminderManager::ResetProcessState();
        DialogTest::TearDown();
    }

    // Returns the direct children of the named group element, which are that group's rows.
    static std::vector<QQuickItem*> Rows(const SettingsMenu& menu, const char* group)
    {
        return Element::Children(menu.GetElement<QQuickItem>(group));
    }
    template <typename T>
    static int Count(const std::vector<QQuickItem*>& rows)
    {
        // Counts rows whose dynamic type is T or derives from it; dynamic_cast yields null for the
        // rest, so a row of a type derived from CheckBox counts as a CheckBox.
        return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](QQuickItem* row) { return dynamic_cast<T*>(row); }));
    }
};

TEST_F(MenusTest, HowToPlayAddress_OwnPageOrTheDefault)
{
    struct Case {
        const char* language;
        const char* address;
        bool isDefault;
    };
    // Languages with their own page get their own address and IsDefault false; "nl", the empty
    // language and "en" fall back to the default page and are flagged IsDefault.
    for (const auto& [language, address, isDefault] :
         {Case{"pt", "ms-appx:///Assets/info/about-pt.html", false}, Case{"de", "ms-appx:///Assets/info/about-de.html", false},
          Case{"zh", "ms-appx:///Assets/info/about-zh.html", false}, Case{"nl", "ms-appx:///Assets/info/about.html", true},
          Case{"", "ms-appx:///Assets/info/about.html", true}, Case{"en", "ms-appx:///Assets/info/about.html", true}}) {
        const auto page = Info::HowToPlayAddress(language);
        EXPECT_EQ(page.Address, address) << language;
        EXPECT_EQ(page.IsDefault, isDefault) << language;
    }
}

TEST_F(MenusTest, InfoEntries_IgnoredCustomAndAddresslessStayCollapsed)
{
    // The grid links source gives no store address and a website address, so the store button must
    // stay collapsed while the website one shows.
    Info::SetGridLinksSource([] { return Info::GridLinks{std::nullopt, std::string("https://example.test/")}; });
    Info::AvailableItems()[1].Ignore = true;   // settings
    Info::AvailableItems().push_back(Veltrix::XAML::InfoEntry(Veltrix::XAML::InfoEntryType::CustomButton, "Custom"));
    Info menu;
    const auto visible = [&](const char* name) { return Element::GetVisibility(menu.GetElement<QQuickItem>(name)) == Visibility::Visible; };
    EXPECT_TRUE(visible("childModeElement"));
    EXPECT_FALSE(visible("settingsElement")) << "ignored";
    EXPECT_FALSE(visible("buttonStore")) << "the server names no shop";
    EXPECT_TRUE(visible("buttonWebsite"));
    EXPECT_TRUE(visible("buttonHowToPlay"));
}

// An online device, so that the menu's links and pages open.
class OnlineDevice final : public Veltrix::WinUtils::WinRTDeviceManager {
public:
    bool IsNetworkAvaliable() override { return true; }
};

// The words a footer text shows: its link's, or its own when it is plain text.
std::string Shown(Runtime::Xaml::TextBlock* text)
{
    const auto pieces = text->Inlines();
    // Only the first inline is checked: a link there supplies the words; an empty inline list or a
    // first inline that is not a link falls back to the block's own text.
    if (auto* link = pieces.empty() ? nullptr : qobject_cast<Runtime::Xaml::Hyperlink*>(pieces.front()))
        return link->Text().toStdString();
    return text->Text().toStdString();
}

// The footer's texts are links only where the maker's site is configured; the words stay
// either way, and a tap on a plain one opens nothing.
TEST_F(MenusTest, InfoFooter_LinksOnlyWhereTheMakersSiteIsSet)
{
    // The package's texts, so that each link has words to tap.
    Runtime::ResourceMap::SetCurrent(
        std::make_shared<Runtime::ResourceMap>(std::filesystem::path(XAML_BUILT_PACKAGE) / "Assets" / "Strings"));
    // Installed before the loop so the links see a network; reset to null at the end with the
    // opener and resource map, since these are process-wide.
    Veltrix::WinUtils::DeviceManager::SetCurrent(std::make_shared<OnlineDevice>());
    std::vector<std::string> opened;
    // Records each URL instead of opening it and reports success, so the test can compare the list
    // of opened addresses.
    Veltrix::WinUtils::Launcher::SetOpener([&opened](const QUrl& url) {
        opened.push_back(url.toString().toStdString());
        return true;
    });
    const char* links[] = {"PrivacyPolicyButtonElement", "EULAButtonElement", "ContactButtonElement",
                           "VeltrixLimitedButtonElement", "OthersButtonElement"};
    TestSupport::ScopedEnvironment environment;
    // Two passes: an empty maker site, where every footer text must be plain and a click opens
    // nothing, and a set one, where all five are links.
    for (const std::string site : {"", "https://maker.example/"}) {
        SCOPED_TRACE(site);
        environment.Set("MIMBLET_MAKER_SITE_URL", site);
        // ServiceSettings is reloaded after each environment change so it reads the new maker site
        // value.
        Veltrix::Core::ServiceSettings::Reload();
        opened.clear();
        // Made after the reload so the menu sees this pass's site value.
        auto info = std::make_shared<Info>();
        auto shown = Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(info, 0, true);
        Settle(400ms);
        // The wait lets the popup finish appearing, and UpdateLayout gives the texts their sizes
        // before they are clicked at their centres.
        UpdateLayout();
        const auto text = [&](const char* name) { return info->GetElement<Runtime::Xaml::TextBlock>(name); };
        EXPECT_EQ(Shown(text("EULAButtonElement")), "EULA");
        for (const char* name : links) {
            SCOPED_TRACE(name);
            EXPECT_EQ(info->IsLink(name), !site.empty());
            if (site.empty())
                EXPECT_EQ(text(name)->Foreground(), text("CopyrightElement")->Foreground()) << "drawn as plain text";
            auto* item = text(name);
            Click(item, {item->width() / 2, item->height() / 2});
            Settle(10ms);
        }
        if (site.empty())
            EXPECT_TRUE(opened.empty());
        else
            EXPECT_EQ(opened, (std::vector<std::string>{"https://maker.example/privacy-policy/", "https://maker.example/eula/",
                                                        "https://maker.example/contact/windows/", "https://maker.example/",
                                                        "https://maker.example/third-party-technology/"}));
        // Closing the menu and settling clears the popup before the next pass shows another.
        info->CloseButtonPressed();
        Settle(300ms);
    }
    // Restore puts the environment back before the reload, so ServiceSettings returns to the
    // process's own values.
    environment.Restore();
    Veltrix::Core::ServiceSettings::Reload();
    Veltrix::WinUtils::Launcher::SetOpener(nullptr);
    Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
    Runtime::ResourceMap::SetCurrent(nullptr);
}

// The store and website buttons show only with an address, and their pages are reported
// under the screen groups the game sets.
TEST_F(MenusTest, InfoStoreAndWebsite_ShownWithAnAddressAndReportTheirScreens)
{
    Veltrix::WinUtils::DeviceManager::SetCurrent(std::make_shared<OnlineDevice>());
    auto tracker = std::make_shared<Tests::RecordingEventTracker>();
    Veltrix::Parlora::Events::EventTracker::SetInstance(tracker);
    // The screen group ids are static; both are reset at the end so later tests report without
    // them.
    Info::StoreScreenGroupId = "screen-toys";
    Info::WebsiteScreenGroupId = "screen-website";
    // Only the store gets an address here; the website's empty string must keep its button
    // collapsed.
    Info::SetGridLinksSource([] { return Info::GridLinks{std::string("https://shop.test/"), std::string()}; });
    auto info = std::make_shared<Info>();
    const auto visible = [&](const char* name) { return Element::GetVisibility(info->GetElement<QQuickItem>(name)) == Visibility::Visible; };
    EXPECT_TRUE(visible("buttonStore"));
    EXPECT_FALSE(visible("buttonWebsite")) << "an empty address opens nothing";
    auto shown = Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(info, 0, true);
    Settle(400ms);
    UpdateLayout();
    auto* store = info->GetElement<QQuickItem>("buttonStore");
    Click(store, {store->width() / 2, store->height() / 2});
    Settle(300ms);
    // Clicking the store opens a web page as the root popup, whose Uri is the store address from
    // the grid links source.
    auto* page = dynamic_cast<Veltrix::XAML::WebPage*>(Veltrix::Navigation::NavigationManager::RootPopup());
    ASSERT_NE(page, nullptr) << "the store page is up";
    EXPECT_EQ(page->Uri(), "https://shop.test/");
    AppWindow().RequestBack();
    Settle(400ms);
    // Two 400 ms settles give the page's close and the return to the menu time to finish before
    // the events are read.
    Settle(400ms);
    std::vector<std::string> reported;
    for (const auto& event : tracker->Events())
        reported.push_back(event.groupId + " " + event.eventId);
    // Exactly one enter and one exit, both under the store's group id; no website events, since
    // that page never opened.
    EXPECT_EQ(reported, (std::vector<std::string>{"screen-toys screen-enter", "screen-toys screen-exit"}));
    Info::StoreScreenGroupId.reset();
    Info::WebsiteScreenGroupId.reset();
    Veltrix::Parlora::Events::EventTracker::SetInstance(nullptr);
    Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
}

// The menu fades itself in over 300 ms when it is made.
TEST_F(MenusTest, InfoMenu_FadesInWhenMade)
{
    auto info = std::make_shared<Info>();
    // Opacity starts at 0 when the menu is made, lies between 0 and 1 at 150 ms and reaches 1 by
    // 350 ms, bracketing the 300 ms fade.
    EXPECT_DOUBLE_EQ(info->opacity(), 0.0);
    Settle(150ms);
    EXPECT_GT(info->opacity(), 0.0);
    EXPECT_LT(info->opacity(), 1.0);
    Settle(200ms);
    EXPECT_DOUBLE_EQ(info->opacity(), 1.0);
}

// Child mode through the menu: on needs no lock; off asks the lock, and only a success
// turns it off. Pressing the row flips the switch once.
TEST_F(MenusTest, ChildModeSwitch_ThroughTheLock)
{
    struct Case {
        bool startOn;
        std::optional<ChildLockResult> lock;   // none: the lock must not be asked
        bool endOn;
    };
    // Only the case that starts on and gets a success from the lock ends with child mode off;
    // turning it on asks nothing.
    for (const auto& [startOn, lock, endOn] :
         {Case{false, std::nullopt, true}, Case{true, ChildLockResult::Success, false}, Case{true, ChildLockResult::Failed, true},
          Case{true, ChildLockResult::Dismissed, true}}) {
        ParloraApplicationSettings::SetIsChildMode(startOn);
        int asked = 0;
        // The presenter counts calls and answers with the case's result; when the lock must not be
        // asked, the Success fallback only fills the capture and any call shows in the count.
        ChildLockControl::SetPresenter([&asked, result = lock.value_or(ChildLockResult::Success)] {
            ++asked;
            // An immediately invoked coroutine lambda turns the plain result into the task type
            // the presenter must return.
            return [](ChildLockResult r) -> QCoro::Task<ChildLockResult> { co_return r; }(result);
        });
        auto menu = std::make_shared<Info>();
        auto* childSwitch = menu->GetElement<Veltrix::UI::SwitchButton>("childModeSwitch");
        ASSERT_EQ(childSwitch->State(), startOn);
        // Both tasks are kept alive; the second press comes while the first may still await the
        // lock, and an asked count of at most 1 shows it starts no second lock.
        auto pressed = menu->SwitchButtonChangedState(false);
        auto ignored = menu->SwitchButtonChangedState(false);   // a second press while the first runs
        Settle(10ms);
        Settle(10ms);
        // The message prints the start state and the lock result, or Unknown when none was set, to
        // name the failing case.
        EXPECT_EQ(ParloraApplicationSettings::IsChildMode(), endOn) << startOn << " " << static_cast<int>(lock.value_or(ChildLockResult::Unknown));
        EXPECT_EQ(childSwitch->State(), endOn);
        EXPECT_EQ(asked, lock ? 1 : 0);
    }
}

// A tap on the switch while another action of the menu holds it (a page opening, the
// no-connection notice, which leaves the menu touchable) changes nothing: the switch
// must not go on showing a child mode that was never set.
TEST_F(MenusTest, ChildModeSwitch_TappedWhileTheMenuIsBusySpringsBack)
{
    // Both directions: the switch is flipped away from the stored child mode and must return to
    // it.
    for (const bool childMode : {false, true}) {
        SCOPED_TRACE(childMode);
        ParloraApplicationSettings::SetIsChildMode(childMode);
        auto menu = std::make_shared<Info>();
        auto* childSwitch = menu->GetElement<Veltrix::UI::SwitchButton>("childModeSwitch");
        // Opening How to play keeps the menu busy; the task is kept so the action stays in flight
        // while the switch is tapped.
        auto busy = menu->HowToPlayButtonPressed();
        Settle(300ms);
        childSwitch->SetState(!childMode);   // what the tap did to the switch
        // Called with true after the switch was already flipped, as a tap leaves it; with the menu
        // busy it must neither store the new state nor leave the switch showing it.
        auto tapped = menu->SwitchButtonChangedState(true);
        Settle(10ms);
        EXPECT_EQ(ParloraApplicationSettings::IsChildMode(), childMode);
        EXPECT_EQ(childSwitch->State(), childMode);
        // Back closes the page before the next pass, so no busy menu carries over.
        AppWindow().RequestBack();
        Settle(400ms);
        Settle(400ms);
    }
}

class CountingListener : public Veltrix::Parlora::Events::IEventListener {
public:
    // Counts every event it is sent; the test registers it only for ReturnedFromSettings.
    void OnEvent(std::int32_t, const Veltrix::Parlora::Events::EventData&) override { ++count; }
    int count = 0;
};

// A page opened from the menu closes the menu with it; closing the settings reports the
// return once. A second press while a page is up opens nothing.
TEST_F(MenusTest, PagesFromTheInfoMenu_CloseTheMenuToo)
{
    using Veltrix::Navigation::NavigationManager;
    // Runs once with the settings page and once with How to play; only the settings pass must
    // report the return.
    for (const bool settingsPage : {true, false}) {
        auto listener = std::make_shared<CountingListener>();
        auto& bus = Veltrix::Parlora::Events::EventBus::Instance();
        bus.AddListener(Veltrix::Parlora::Events::CommonEvents::ReturnedFromSettings, listener);
        auto info = std::make_shared<Info>();
        int infoFinished = 0;
        // Finished is counted to prove the menu ends exactly once, when the page on top closes.
        info->Finished.connect([&] { ++infoFinished; });
        auto infoShown = Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(info, 0, true);
        Settle(300ms);
        auto pressed = settingsPage ? info->SettingsButtonPressed() : info->HowToPlayButtonPressed();
        Settle(300ms);
        auto* page = NavigationManager::RootPopup();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page, info.get());
        EXPECT_EQ(settingsPage, dynamic_cast<SettingsMenu*>(page) != nullptr);
        EXPECT_TRUE(info->Hidden()) << "the menu fades out behind the page";
        // A settings press while a page is up must leave the same page on top.
        auto again = info->SettingsButtonPressed();
        Settle(300ms);
        EXPECT_EQ(NavigationManager::RootPopup(), page) << "the guard holds while the page is up";

        AppWindow().RequestBack();
        Settle(400ms);
        Settle(400ms);
        EXPECT_EQ(infoFinished, 1);
        // After back, the menu has finished once, and ReturnedFromSettings fired once for the
        // settings page and zero times otherwise.
        EXPECT_EQ(listener->count, settingsPage ? 1 : 0);
        EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
        // The listener is removed each pass, since the bus is a process-wide instance and a fresh
        // listener is added on the next.
        bus.RemoveListener(Veltrix::Parlora::Events::CommonEvents::ReturnedFromSettings, listener);
    }
}

// The arrow beside the settings button opens the settings as the button does.
TEST_F(MenusTest, SettingsArrow_OpensTheSettingsLikeItsButton)
{
    using Veltrix::Navigation::NavigationManager;
    // The arrow is drawn from a generated picture; without it the test is skipped rather than
    // failed.
    if (!UseGeneratedTheme())
        GTEST_SKIP() << "the generated pictures are not built";
    Veltrix::UI::Themes::UITheme::Values().SettingsArrowUri = "ms-appx:///Assets/UI/arrow_down.png";   // any picture: a drawn arrow
    auto info = std::make_shared<Info>();
    auto infoShown = Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(info, 0, true);
    Settle(400ms);
    UpdateLayout();
    auto* arrow = info->GetElement<QQuickItem>("SettingsArrow");
    // A zero width would make the click miss, so the test stops here instead.
    ASSERT_GT(arrow->width(), 0);
    Click(arrow, {arrow->width() / 2, arrow->height() / 2});
    Settle(300ms);
    EXPECT_NE(dynamic_cast<SettingsMenu*>(NavigationManager::RootPopup()), nullptr);
    AppWindow().RequestBack();
    Settle(400ms);
    Settle(400ms);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
}

TEST_F(MenusTest, SettingsGroups_ReleaseAndDevelopmentBuilds)
{
    // The Release build shows one check box in each of the child mode, violence and notifications
    // groups, two in the settings group, no debug rows and no Grid row for a language selector.
    ParloraSettings::SetBuildMode(std::string("Release"));
    {
        SettingsMenu menu;
        EXPECT_EQ(Count<Runtime::Xaml::CheckBox>(Rows(menu, "ChildModeGroup")), 1);
        EXPECT_EQ(Count<Runtime::Xaml::CheckBox>(Rows(menu, "ViolenceGroup")), 1);
        EXPECT_EQ(Count<Runtime::Xaml::CheckBox>(Rows(menu, "NotificationsGroup")), 1);
        EXPECT_EQ(Count<Runtime::Xaml::CheckBox>(Rows(menu, "SettingsGroup")), 2) << "listening and videos";
        EXPECT_TRUE(Rows(menu, "DebugGroup").empty());
        EXPECT_EQ(Count<Runtime::Xaml::Grid>(Rows(menu, "SettingsGroup")), 0) << "no language selector";
    }
    ParloraSettings::SetBuildMode(std::string("Devel"));
    // The videos entry is made inactive first, so in this Devel build the settings group drops to
    // one check box while the language selector appears.
    SettingsMenu::SetActive(SettingsProperty::UserRecordedVideos, false);
    SettingsMenu menu;
    EXPECT_EQ(Count<Runtime::Xaml::CheckBox>(Rows(menu, "SettingsGroup")), 1) << "an inactive entry is not shown";
    EXPECT_EQ(Count<Runtime::Xaml::Grid>(Rows(menu, "SettingsGroup")), 1) << "the language selector";
    const auto debug = Rows(menu, "DebugGroup");
    // The debug group has five check boxes and at least one stack panel holding the delete button.
    EXPECT_EQ(Count<Runtime::Xaml::CheckBox>(debug), 5);
    EXPECT_GE(Count<Runtime::Xaml::StackPanel>(debug), 1) << "the delete button";
}

// Focusing the push token's box (a development row) selects the whole token, for copying.
TEST_F(MenusTest, PushTokenBox_FocusSelectsTheWholeToken)
{
    ParloraSettings::SetBuildMode(std::string("Devel"));
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::optional<std::string>> channel("PushChannelData", std::nullopt);
    // The box shows the tokenUrl value from this stored push channel data, which is the text
    // expected as selected below.
    channel.SetValue(std::string(R"({"tokenUrl":"https://push.example/t-42"})"));
    auto settings = std::make_shared<SettingsMenu>();
    auto shown = Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(settings, 0, true);
    Settle(300ms);
    Runtime::Xaml::TextBox* box = nullptr;
    // Searches every debug row's children by object name; the last match wins, and box stays null
    // if none has that name.
    for (auto* row : Rows(*settings, "DebugGroup"))
        for (auto* item : Element::Children(row))
            if (item->objectName() == QStringLiteral("Push token"))
                box = dynamic_cast<Runtime::Xaml::TextBox*>(item);
    ASSERT_TRUE(box && box->Content());
    // Nothing is selected before focus, so a selection afterwards comes from focusing.
    EXPECT_EQ(box->Content()->property("selectedText").toString(), QString());
    box->Content()->forceActiveFocus();
    ASSERT_TRUE(box->Content()->hasActiveFocus());
    // Processing events lets the focus handler's selection take effect before it is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(box->Content()->property("selectedText").toString(), QStringLiteral("https://push.example/t-42"));
    // Finished closes the settings popup, and the settle lets it go before TearDown.
    settings->Finished();
    Settle(300ms);
}

TEST_F(MenusTest, LanguageSelector_ShowsTheOverrideAndAutoRemovesIt)
{
    ParloraSettings::SetBuildMode(std::string("Devel"));
    ParloraApplicationSettings::SetLanguageOverride(std::string("de"));
    SettingsMenu menu;
    Runtime::Xaml::ComboBox* combo = nullptr;
    // The language selector is the Grid row in the settings group; the first ComboBox among its
    // children is kept.
    for (auto* row : Rows(menu, "SettingsGroup")) {
        if (dynamic_cast<Runtime::Xaml::Grid*>(row)) {
            for (auto* child : Element::Children(row))
                combo = combo ? combo : dynamic_cast<Runtime::Xaml::ComboBox*>(child);
        }
    }
    ASSERT_NE(combo, nullptr);
    // Index 2 is where the "de" override sits in the selector's list.
    EXPECT_EQ(combo->SelectedIndex(), 2) << "\"de\"";
    combo->SetSelectedIndex(9);
    // The test raises DropDownClosed after each SetSelectedIndex, as a choice from the list would;
    // index 9 stores "pt-BR" and index 0 clears the override.
    combo->DropDownClosed(*combo);
    EXPECT_EQ(ParloraApplicationSettings::LanguageOverride(), "pt-BR");
    combo->SetSelectedIndex(0);
    combo->DropDownClosed(*combo);
    EXPECT_EQ(ParloraApplicationSettings::LanguageOverride(), std::nullopt) << "\"auto\" removes the override";
}

TEST_F(MenusTest, SettingsCheckBox_StoresAtOnce)
{
    SettingsMenu menu;
    auto* box = dynamic_cast<Runtime::Xaml::CheckBox*>(Rows(menu, "ViolenceGroup").at(1));
    ASSERT_NE(box, nullptr);
    const bool before = ParloraApplicationSettings::IsViolenceAllowed();
    // The setting changes as soon as the box changes, with no save or close of the menu.
    box->SetChecked(!before);
    EXPECT_EQ(ParloraApplicationSettings::IsViolenceAllowed(), !before);
}

TEST_F(MenusTest, ReminderRow_InTheNotificationsGroupEndsInTheSettingsGroup)
{
    // A reminder row declared for the notifications group; the menu puts its time picker in the
    // settings group and leaves only the push check box in notifications.
    auto row = std::make_shared<Veltrix::XAML::CheckboxWithTimePickerSettingsEntry>("Remind me", "At", Veltrix::XAML::Group::Notifications);
    SettingsMenu::AvailableSettings().push_back(row);
    SettingsMenu menu;
    UpdateLayout();
    // Pending UI actions run so that rows placed after layout are in their groups before counting.
    Runtime::RunPendingUiActions();
    EXPECT_EQ(Count<Runtime::Xaml::TimePicker>(Rows(menu, "NotificationsGroup")), 0);
    EXPECT_EQ(Count<Runtime::Xaml::TimePicker>(Rows(menu, "SettingsGroup")), 1);
    EXPECT_EQ(Count<Runtime::Xaml::CheckBox>(Rows(menu, "NotificationsGroup")), 1) << "the push check box only";
}

TEST_F(MenusTest, DeleteLocalData_OnlyInsideTheDataRoot)
{
    QTemporaryDir temp;
    const std::filesystem::path root = temp.path().toStdString();
    const auto local = root / "data" / "LocalState";
    const auto outside = root / "elsewhere";
    for (const auto& dir : {local / "sub", outside})
        std::filesystem::create_directories(dir);
    std::ofstream(local / "a.txt") << "a";
    std::ofstream(local / "sub" / "b.txt") << "b";
    std::ofstream(outside / "keep.txt") << "keep";
    // A directory link inside the local folder points at the outside folder, to check that
    // deletion removes the link and not its target's contents.
    std::filesystem::create_directory_symlink(outside, local / "link");

    using Veltrix::XAML::LocalDataEraser;
    // Each refused target lies outside the data root or is the root itself, "data/../elsewhere"
    // escapes through "..", and an empty path is refused too; every refusal gives Done false with
    // the "not inside" error.
    for (const auto& refused : {outside, root / "data", root / "data" / ".." / "elsewhere", std::filesystem::path()}) {
        const auto result = LocalDataEraser::DeleteFolderItems(refused, root / "data");
        EXPECT_FALSE(result.Done) << refused;
        EXPECT_NE(result.Error.find("not inside the app's data folder"), std::string::npos) << refused;
    }
    // A data root of "/" (or one that resolves there) or none at all confines nothing.
    for (const auto& badRoot : {std::filesystem::path("/"), std::filesystem::path("/tmp/.."), std::filesystem::path()}) {
        // keep.txt is rewritten each pass, so a pass that deleted it fails its own check.
        std::ofstream(outside / "keep.txt") << "keep";
        const auto result = LocalDataEraser::DeleteFolderItems(outside, badRoot);
        EXPECT_FALSE(result.Done) << badRoot;
        EXPECT_TRUE(std::filesystem::exists(outside / "keep.txt")) << badRoot;
    }
    // The local folder inside the root is emptied, its subfolder and link included, while the
    // outside file survives.
    const auto result = LocalDataEraser::DeleteFolderItems(local, root / "data");
    ASSERT_TRUE(result.Done) << result.Error;
    EXPECT_TRUE(std::filesystem::is_empty(local));
    EXPECT_TRUE(std::filesystem::exists(outside / "keep.txt")) << "a link is removed, never what it points to";
}

TEST_F(MenusTest, ReminderTime_TodayOrTomorrow)
{
    struct Case {
        QTime now;
        int dayOffset;
    };
    // A fixed day in UTC keeps the day arithmetic free of the machine's time zone.
    const QDate today(2026, 12, 14);
    // With a 19:00 reminder, times up to 18:59:45 give today's 19:00 and from 18:59:46 on give
    // tomorrow's, so the cut-off is 15 s before the hour; midnight gives today.
    for (const auto& [now, dayOffset] : {Case{QTime(18, 59, 40), 0}, Case{QTime(18, 59, 45), 0}, Case{QTime(18, 59, 46), 1},
                                         Case{QTime(18, 59, 50), 1}, Case{QTime(19, 0, 0), 1}, Case{QTime(0, 0, 0), 0}}) {
        const auto next = DefaultDailyReminderManager::NextReminderTime(QDateTime(today, now, Qt::UTC), 19h);
        EXPECT_EQ(next, QDateTime(today.addDays(dayOffset), QTime(19, 0), Qt::UTC)) << now.toString().toStdString();
    }
}

TEST_F(MenusTest, RewardWindow)
{
    using Check = DefaultDailyReminderManager::RewardCheck;
    // Times are in ticks; TicksPerMs converts, so an hour is 3,600,000 ms times that.
    constexpr std::int64_t msTicks = DefaultDailyReminderManager::TicksPerMs;
    constexpr std::int64_t hour = 3'600'000 * msTicks;
    // A large base keeps every case's times, down to next minus 48 hours, positive.
    const std::int64_t next = 1'000'000 * hour;
    struct Case {
        std::int64_t now;
        std::int64_t rewarded;
        Check expected;
    };
    // The cases bound the window: 9 s early rewards and 10 s early is too early, 4 h 59 min after
    // rewards and 6 h after renews; 2 h past the hour three days on still rewards, and a reward
    // already given at this due time renews.
    for (const auto& [now, rewarded, expected] : {
             Case{next + 4 * hour + 59 * 60'000 * msTicks, next - 48 * hour, Check::Reward},  // 4 h 59 after, last two days ago
             Case{next + 6 * hour, next - 48 * hour, Check::Renew},                             // six hours late
             Case{next + 3 * 24 * hour + 2 * hour, next - 48 * hour, Check::Reward},           // three days away, then 2 h after
             Case{next - 9'000 * msTicks, next - 48 * hour, Check::Reward},                     // 9 s before counts
             Case{next - 10'000 * msTicks, next - 48 * hour, Check::TooEarly},
             Case{next + hour, next, Check::Renew},                                             // rewarded for this one already
         })
        EXPECT_EQ(DefaultDailyReminderManager::CheckReward(now, next, rewarded), expected) << (now - next) / msTicks;
}

TEST_F(MenusTest, NoReminderManager_TheQuestionDoesNothing)
{
    // The precondition: no reminder manager is set.
    ASSERT_EQ(Veltrix::Utils::DailyReminderManager::Current(), nullptr);
    auto task = Veltrix::Utils::DailyReminderManager::OpenCurrentReminderPopupAsync();
    Settle(10ms);
    // With no manager, asking to open the reminder popup shows nothing.
    EXPECT_EQ(Veltrix::Navigation::NavigationManager::RootPopup(), nullptr);
}

// The menus as the app shows them: the package's texts and the generated button pictures.
TEST_F(MenusTest, Screenshots_InfoAndSettings)
{
    const std::filesystem::path built = XAML_BUILT_PACKAGE;
    Runtime::ResourceMap::SetCurrent(std::make_shared<Runtime::ResourceMap>(built / "Assets" / "Strings"));
    std::filesystem::create_directories(Package() / "Assets");
    // The built package's UI pictures are copied into the test package's Assets so the theme
    // entries below, which point into Assets/UI, find them.
    std::filesystem::copy(built / "Assets" / "UI", Package() / "Assets" / "UI", std::filesystem::copy_options::recursive);
    const ScreenshotLook look(Package());
    auto& theme = Veltrix::UI::Themes::UITheme::Values();
    // The theme is a process-wide value; a copy is taken here and written back at the end.
    const auto savedTheme = theme;
    const std::string button = "ms-appx:///Assets/UI/button_background.9.png";
    theme.SmallButtonBackgroundUri = button;
    theme.InfoButtonStoreUri = button;
    theme.InfoButtonWebsiteUri = button;
    theme.InfoButtonHowToPlayUri = button;
    theme.DefaultCloseButtonUri = "ms-appx:///Assets/UI/close_button.png";
    theme.DefaultFullScreenDialogBackgroundUri = "ms-appx:///Assets/UI/dialog_background.9.png";
    theme.SwitchControlBackground = "ms-appx:///Assets/UI/switch_background.png";
    theme.SwitchControlBackgroundOn = "ms-appx:///Assets/UI/switch_background_on.png";
    theme.SwitchControlHandle = "ms-appx:///Assets/UI/switch_handle.png";
    ParloraSettings::SetBuildMode(std::string("Devel"));
    Info::SetGridLinksSource([] { return Info::GridLinks{std::string("https://shop.test/"), std::string("https://site.test/")}; });
    // The footer's texts are links, in the theme's colours as the game sets them.
    TestSupport::ScopedEnvironment makerSite("MIMBLET_MAKER_SITE_URL", "https://maker.example/");
    // Reloaded so the maker site just set makes the footer texts links.
    Veltrix::Core::ServiceSettings::Reload();
    theme.InfoFooterTextColor = QColor(43, 43, 42);
    theme.InfoFooterLinksColor = QColor(12, 129, 176);
    {
        Veltrix::Core::AppConfiguration::SetInfoFooterYear("2015");
        auto info = std::make_shared<Info>();
        // The company line splits at the year and at the ampersand.
        const auto text = [&](const char* name) { return Shown(info->GetElement<Runtime::Xaml::TextBlock>(name)); };
        EXPECT_EQ(text("CopyrightElement"), "\u00A9 2015");
        EXPECT_EQ(text("VeltrixLimitedButtonElement"), "Veltrix Ltd.");
        EXPECT_EQ(text("OthersButtonElement"), "friends");
        EXPECT_EQ(text("EULAButtonElement"), "EULA");
        auto shown = Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(info, 0, true);
        Settle(300ms);
        // The close button keeps clear of the window's top and right edges.
        auto* close = info->GetElement<QQuickItem>("CloseButton");
        // For each shot, the close button must sit at least 8 px below the top edge and at least 8
        // px inside the right edge.
        ShootBothSizes("info_menu", [&](const QImage& picture) {
            const QRectF bounds = close->mapRectToScene(close->boundingRect());
            EXPECT_GE(bounds.top(), 8.0);
            EXPECT_LE(bounds.right(), picture.width() - 8.0);
        });
        // Every part whole inside the window, none over another, from the smallest window up.
        const auto scene = [&](const char* name) {
            auto* item = info->GetElement<QQuickItem>(name);
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        // For each window size, every column item must lie inside the window, and each one's
        // bottom may pass the next one's top by at most 0.5 px for rounding.
        ShootWindowSizes("info_menu", [&](const QImage&, QSizeF window) {
            const QRectF whole(QPointF(0, 0), window);
            const char* column[] = {"buttonChildMode", "buttonSettings", "buttonStore", "buttonWebsite", "buttonHowToPlay", "FooterElement"};
            for (const char* name : column)
                EXPECT_TRUE(whole.contains(scene(name))) << name;
            for (std::size_t i = 0; i + 1 < std::size(column); ++i)
                EXPECT_LE(scene(column[i]).bottom(), scene(column[i + 1]).top() + 0.5) << column[i] << " over " << column[i + 1];
            EXPECT_TRUE(whole.contains(scene("SettingsArrow")));
            EXPECT_TRUE(whole.contains(scene("CloseButton")));
            EXPECT_FALSE(scene("CloseButton").intersects(scene("buttonChildMode")));
            // The small buttons' words stay inside them beside the switch and the arrow.
            for (const char* name : {"buttonChildMode", "buttonSettings"}) {
                auto* text = info->GetElement<QQuickItem>(name)->findChild<QQuickItem*>("text");
                ASSERT_TRUE(text);
                // The words' extent uses implicitWidth, the text's natural width, so words wider
                // than their button count as overflow even when the item is narrower.
                const QRectF words = text->mapRectToScene(QRectF(0, 0, text->implicitWidth(), text->height()));
                EXPECT_GE(words.left(), scene(name).left() - 0.5) << name;
                EXPECT_LE(words.right(), scene(name).right() + 0.5) << name;
            }
        });
        info->CloseButtonPressed();
        Settle(300ms);
    }
    // The maker site is removed before the settings menu is shot, and ServiceSettings is reloaded
    // to match.
    makerSite.Restore();
    Veltrix::Core::ServiceSettings::Reload();
    auto settings = std::make_shared<SettingsMenu>();
    auto shown = Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(settings, 0, true);
    Settle(300ms);
    ShootBothSizes("settings_menu", [](const QImage&) {});
    // Scrolling to a vertical offset far past the content's end brings the settings' last rows
    // into view for the end screenshot.
    Runtime::Xaml::ScrollViewer(settings->GetElement<QQuickItem>("LayoutRoot")).ChangeView(std::nullopt, 100000.0);
    Settle(50ms);
    SaveScreenshot("settings_menu_desktop_end");
    settings->Finished();
    Settle(300ms);
    // Restores the theme copy taken at the start, undoing every picture and colour set above.
    theme = savedTheme;
    Runtime::ResourceMap::SetCurrent(nullptr);
}

} // namespace
} // namespace UiTests
