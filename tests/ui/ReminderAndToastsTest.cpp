/*
 * Tests the daily reminder manager and the local-data eraser through the dialog fixture: the
 * settings row the manager adds, the toasts it schedules when the settings page is left, the
 * reward for coming back after the reminder time, and the yes/no questions of both features.
 * ReminderTest installs a recording notifier and a fresh toast schedule before each test and
 * clears the four stored reminder keys, and TearDown undoes every one of these process-wide
 * registrations. Time is driven through the fixture's Clock(), and the eraser's question is
 * answered by clicking its real buttons.
 */
#include "DialogTestFixture.h"

#include "Parlora/Veltrix/Utils/DefaultDailyReminderManager.h"
#include "Parlora/Veltrix/XAML/CheckboxWithTimePickerSettingsEntry.h"
#include "Parlora/Veltrix/XAML/LocalDataEraser.h"
#include "Parlora/Veltrix/XAML/SettingsMenu.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Parlora/ParloraSettings.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/notifications/ToastNotifier.h"
#include "runtime/notifications/ToastSchedule.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Window.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::Utils::DailyReminderManager;
using Veltrix::Utils::DefaultDailyReminderManager;
using Veltrix::XAML::SettingsMenu;

// Turns the manager's tick count back into a wall-clock time: subtract the manager's epoch offset,
// then divide by ticks per millisecond, with integer division dropping any sub-millisecond rest.
// Used to put the clock at a known distance from NextUtcTicks.
std::chrono::system_clock::time_point FromTicks(std::int64_t ticks)
{
    return std::chrono::system_clock::time_point(
        std::chrono::milliseconds((ticks - DefaultDailyReminderManager::UnixEpochTicks) / DefaultDailyReminderManager::TicksPerMs));
}

// A coroutine of its own (a lambda's captures would die with its closure before it resumes).
QCoro::Task<> AskToDelete(std::optional<Veltrix::XAML::LocalDataEraser::Result>& result)
{
    // The optional is assigned only when the question has been answered, so it stays empty until a
    // button press lets the eraser finish; the tests check it with ASSERT_TRUE after
    // AnswerDeleteQuestion.
    result = co_await Veltrix::XAML::LocalDataEraser::AskAndDeleteAllAsync();
}

// Takes the place of the toast notifier and keeps only each toast's body text; the lock serialises
// concurrent Show calls on `shown`.
class RecordingNotifier : public Runtime::IToastNotifier {
public:
    void Show(const Runtime::ToastContent& toast) override
    {
        std::lock_guard lock(mutex);
        shown.push_back(toast.Body);
    }
    std::mutex mutex;
    std::vector<std::string> shown;
};

// Counts reward calls instead of granting anything, so a test can see whether the reward fired and
// how many times.
class TestReminder : public DefaultDailyReminderManager {
public:
    int rewards = 0;

protected:
    void OnRewardDailyReminder() override { ++rewards; }
};

class ReminderTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        Runtime::ToastNotifier::SetCurrent(m_notifier);
        Runtime::ToastSchedule::SetCurrent(std::make_shared<Runtime::ToastSchedule>());
        Runtime::ToastSchedule::Current()->Clear();
        // Isolated storage outlives a test, so an enabled reminder or a stored time from an
        // earlier test would otherwise carry into this one.
        for (const char* key : {"dailyReminder", "dailyReminderTime", "dailyReminderNextUtcTicks", "dailyReminderRewardedUtcTicks"})
            Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::optional<std::string>>(key, std::nullopt).Clear();
    }
    void TearDown() override
    {
        // The ReturnedFromSettings listeners go first, because firing that event is what makes a
        // manager schedule or clear toasts.
        Veltrix::Parlora::Events::EventBus::Instance().RemoveAllListeners(Veltrix::Parlora::Events::CommonEvents::ReturnedFromSettings);
        DailyReminderManager::SetCurrent(nullptr);
        DailyReminderManager::ResetProcessState();
        // The settings row is kept in a process-wide list; without this reset the first test's
        // count of rows would also see rows from earlier tests.
        SettingsMenu::ResetAvailableSettings();
        Runtime::ToastSchedule::SetCurrent(nullptr);
        Runtime::ToastNotifier::SetCurrent(nullptr);
        DialogTest::TearDown();
    }
    std::shared_ptr<TestReminder> MakeReminder()
    {
        auto reminder = std::make_shared<TestReminder>();
        // The integer argument sets how many daily toasts are scheduled: 3 here gives the three
        // toasts the settings test expects, and 10 in the summer-time test gives ten.
        reminder->Initialize("Remind me daily", "At", "Daily gift", "Come back daily?", "icon.png", "ding.wav", 3, "Come back!");
        return reminder;
    }
    static std::size_t Scheduled() { return Runtime::ToastSchedule::Current()->Scheduled().size(); }
    // Presses the delete question's button `index` ("Yes", "Nooooo") once it is up.
    void AnswerDeleteQuestion(std::size_t index)
    {
        // The first wait lets the question fade in before its buttons are looked up; the two waits
        // after the click let it fade out and let the awaiting coroutine resume and store its
        // result.
        Settle(300ms);
        auto* dialog = Veltrix::Navigation::NavigationManager::RootPopup();
        ASSERT_NE(dialog, nullptr);
        auto* buttons = dialog->findChild<QQuickItem*>(QStringLiteral("ButtonsGridPlaceholderElement"));
        ASSERT_NE(buttons, nullptr);
        const auto children = Runtime::Xaml::Element::Children(buttons);
        // Exactly two buttons: index 0 is "Yes" and index 1 is "Nooooo".
        ASSERT_EQ(children.size(), 2u);
        // Lays the dialog out first so width() and height() are current when the click point, the
        // button's centre, is worked out.
        UpdateLayout();
        Click(children[index], {children[index]->width() / 2, children[index]->height() / 2});
        Settle(300ms);
        Settle(300ms);
    }

    std::shared_ptr<RecordingNotifier> m_notifier = std::make_shared<RecordingNotifier>();
};

TEST_F(ReminderTest, Initialize_AddsTheRowOnceAndRepairsABadTime)
{
    // An hour of 25 and a minute of 99 cannot be parsed as a time of day, so Initialize must
    // replace it with the 19:00 default.
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::string>("dailyReminderTime", "").SetValue("25:99");
    const auto first = MakeReminder();
    const auto second = MakeReminder();
    const auto& entries = SettingsMenu::AvailableSettings();
    // Two managers were initialized, yet the shared row may appear only once in the list.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), DailyReminderManager::DailyReminderSetting()), 1);
    EXPECT_EQ(second->Time(), "19:00:00");
    EXPECT_EQ(DailyReminderManager::DailyReminderSetting()->Time, 19h);

    // The row follows the last manager: ticking it switches the reminder on.
    DailyReminderManager::DailyReminderSetting()->CheckboxHandler(true);
    EXPECT_TRUE(second->IsEnabled());
    DailyReminderManager::DailyReminderSetting()->TimePickerHandler(8h + 30min);
    EXPECT_EQ(second->Time(), "08:30:00");
}

// Returning from the settings applies a change once: a month of toasts (here the fixed
// text's three days) from the next reminder time; switching off clears them.
TEST_F(ReminderTest, ReturnedFromSettings_SchedulesOrClearsOnlyOnAChange)
{
    const auto reminder = MakeReminder();
    auto& bus = Veltrix::Parlora::Events::EventBus::Instance();
    const auto returned = Veltrix::Parlora::Events::CommonEvents::ReturnedFromSettings;
    // Nothing was switched on yet, so returning from the settings must schedule nothing.
    bus.FireEvent(returned);
    EXPECT_EQ(Scheduled(), 0u) << "nothing changed";

    reminder->SetIsEnabled(true);
    bus.FireEvent(returned);
    const auto toasts = Runtime::ToastSchedule::Current()->Scheduled();
    ASSERT_EQ(toasts.size(), 3u);
    EXPECT_EQ(toasts[0].Content.Body, "Come back!");
    EXPECT_EQ(toasts[1].DeliveryTime - toasts[0].DeliveryTime, std::chrono::days(1));
    // The first toast lands exactly on the stored next reminder time, and the ones after it follow
    // at one-day steps.
    EXPECT_EQ(DefaultDailyReminderManager::ToTicks(toasts[0].DeliveryTime), reminder->NextUtcTicks());

    reminder->SetIsEnabled(false);
    bus.FireEvent(returned);
    EXPECT_EQ(Scheduled(), 0u);
}

// A time zone for one test, put back however the test ends.
class ScopedTimeZone {
public:
    // tzset makes the C library read TZ again, so local-time conversions use this zone; the
    // destructor calls it again after restoring the old value.
    explicit ScopedTimeZone(const char* tz) : m_zone("TZ", tz) { tzset(); }
    ~ScopedTimeZone()
    {
        m_zone.Restore();
        tzset();
    }

private:
    TestSupport::ScopedEnvironment m_zone;
};

// The reminder time is a time of day: across a change to summer time the toasts stay at
// it, they do not drift by the hour the clocks moved.
TEST_F(ReminderTest, ToastsKeepTheTimeOfDayAcrossASummerTimeChange)
{
    const ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");   // summer time from 2026-03-29
    const QDate firstDay(2026, 3, 25);
    // Noon UTC on 25 March is 13:00 local, which is before the 19:00 default, so the first toast
    // falls on that same day.
    Clock().SetWallTime(std::chrono::system_clock::time_point(
        std::chrono::milliseconds(QDateTime(firstDay, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch())));
    auto reminder = std::make_shared<TestReminder>();
    reminder->Initialize("Remind me daily", "At", "Daily gift", "Come back daily?", "icon.png", "ding.wav", 10, "Come back!");
    reminder->SetIsEnabled(true);
    reminder->UpdateDailyReminder();
    const auto toasts = Runtime::ToastSchedule::Current()->Scheduled();
    ASSERT_EQ(toasts.size(), 10u);
    // Day 4 is 29 March, the first summer-time day: local time must still read 19:00, so the UTC
    // gap between the toasts of days 3 and 4 is 23 hours, not 24.
    for (std::size_t day = 0; day < toasts.size(); ++day) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(toasts[day].DeliveryTime.time_since_epoch());
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::LocalTime).toString(Qt::ISODate).toStdString(),
                  QDateTime(firstDay.addDays(static_cast<int>(day)), QTime(19, 0)).toString(Qt::ISODate).toStdString());
    }
}

TEST_F(ReminderTest, ComingBackInTheWindow_RewardsOnceAndMovesTheNextTime)
{
    const auto reminder = MakeReminder();
    reminder->SetIsEnabled(true);
    reminder->UpdateDailyReminder();
    const std::int64_t next = reminder->NextUtcTicks();
    // Two hours after the reminder time.
    Clock().SetWallTime(FromTicks(next) + 2h);
    reminder->CheckAndRewardDailyReminder();
    EXPECT_EQ(reminder->rewards, 1);
    // The ticks recorded are the reminder time that was rewarded, not the moment the user came
    // back.
    EXPECT_EQ(reminder->RewardedUtcTicks(), next);
    EXPECT_GT(reminder->NextUtcTicks(), next) << "the next time moved a day ahead";
    // One hour later the reminder time has already moved a day ahead, so a second check must not
    // reward again.
    Clock().SetWallTime(Clock().WallTime() + 1h);
    reminder->CheckAndRewardDailyReminder();
    EXPECT_EQ(reminder->rewards, 1);
}

TEST_F(ReminderTest, ReminderQuestionAnsweredNo_ChangesNothing)
{
    const auto reminder = MakeReminder();
    std::optional<QCoro::Task<>> asked;
    // The task is held in a variable so the coroutine stays alive while the question is open.
    asked.emplace(reminder->OpenDailyReminderPopupAsync());
    Settle(300ms);
    auto* dialog = Veltrix::Navigation::NavigationManager::RootPopup();
    ASSERT_NE(dialog, nullptr);
    // The back key is an answer other than "yes", so the reminder must stay off and no settings
    // menu may open after the question closes.
    AppWindow().RequestBack();   // any answer but "yes"
    Settle(300ms);
    Settle(300ms);
    EXPECT_FALSE(reminder->IsEnabled());
    EXPECT_EQ(Veltrix::Navigation::NavigationManager::RootPopup(), nullptr) << "no settings menu";
}

TEST_F(ReminderTest, DeleteAll_KeepsTheLanguageAndStopsAtAForeignFolder)
{
    // Set for this test only, and put back to empty at its end.
    Veltrix::Parlora::ParloraSettings::SetBuildMode(std::string("Devel"));
    ParloraApplicationSettings::SetLanguageOverride(std::string("de"));
    ParloraApplicationSettings::SetIsViolenceAllowed(false);
    const auto root = Runtime::StorageRoots::AppDataFolder();
    const auto cache = Runtime::StorageRoots::LocalFolder() / "cache.json";
    QTemporaryDir foreign;
    const std::filesystem::path foreignFolder = foreign.path().toStdString();
    std::ofstream(foreignFolder / "keep.txt") << "keep";

    // A folder outside the data root is refused, and the refusal is the outcome: nothing
    // after it is deleted and the settings stay.
    std::ofstream(cache) << "{}";
    // The foreign folder is listed before the local folder, so the cache file that survives shows
    // that deletion stopped at the first refusal.
    const auto refused =
        Veltrix::XAML::LocalDataEraser::DeleteAll(root, {foreignFolder, Runtime::StorageRoots::LocalFolder()});
    EXPECT_FALSE(refused.Done);
    EXPECT_NE(refused.Error.find("not inside the app's data folder"), std::string::npos) << refused.Error;
    EXPECT_TRUE(std::filesystem::exists(foreignFolder / "keep.txt"));
    EXPECT_TRUE(std::filesystem::exists(cache));
    EXPECT_FALSE(ParloraApplicationSettings::IsViolenceAllowed());

    const auto result = Veltrix::XAML::LocalDataEraser::DeleteAll(root, {Runtime::StorageRoots::LocalFolder()});
    EXPECT_TRUE(result.Done) << result.Error;
    EXPECT_FALSE(std::filesystem::exists(cache));
    // A full delete resets the violence setting to its default but keeps the language override.
    EXPECT_TRUE(ParloraApplicationSettings::IsViolenceAllowed()) << "back to its default";
    EXPECT_EQ(ParloraApplicationSettings::LanguageOverride(), "de");
    Veltrix::Parlora::ParloraSettings::SetBuildMode(std::nullopt);
}

TEST_F(ReminderTest, DeleteQuestionAnsweredNo_LeavesEverything)
{
    std::ofstream(Runtime::StorageRoots::LocalFolder() / "cache.json") << "{}";
    ParloraApplicationSettings::SetIsViolenceAllowed(false);
    std::optional<Veltrix::XAML::LocalDataEraser::Result> result;
    // The task is kept in a variable so the coroutine is not destroyed before the question is
    // answered.
    auto asked = AskToDelete(result);
    AnswerDeleteQuestion(1);   // "Nooooo"
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->Done);
    EXPECT_TRUE(std::filesystem::exists(Runtime::StorageRoots::LocalFolder() / "cache.json"));
    EXPECT_FALSE(ParloraApplicationSettings::IsViolenceAllowed());
}

// "Yes" when the data folder cannot even be made: the failure is the answer, not an
// exception lost in a task nobody awaits.
TEST_F(ReminderTest, DeleteQuestionAnsweredYes_AFolderThatCannotBeMadeIsReported)
{
    const auto root = Runtime::StorageRoots::AppDataFolder();
    // A plain file named "file" makes the path root/file/data impossible to create as a folder.
    std::ofstream(root / "file") << "not a folder";
    Runtime::StorageRoots::SetAppDataFolder(root / "file" / "data");
    std::optional<Veltrix::XAML::LocalDataEraser::Result> result;
    auto asked = AskToDelete(result);
    AnswerDeleteQuestion(0);   // "Yes"
    // The real root is put back before the assertions, because a failing ASSERT returns early and
    // would otherwise leave the broken path set.
    Runtime::StorageRoots::SetAppDataFolder(root);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->Done);
    EXPECT_FALSE(result->Error.empty());
}

} // namespace
} // namespace UiTests
