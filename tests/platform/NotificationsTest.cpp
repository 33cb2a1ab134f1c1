#include "platform/Utils/TileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Notification/TileNotificationManager.h"
#include "platform/WinUtils/Notification/ToastNotificationManager.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/notifications/TileUpdater.h"
#include "runtime/notifications/ToastNotifier.h"
#include "runtime/notifications/ToastSchedule.h"
#include "runtime/threading/ThreadPool.h"
#include "tests/platform/TempSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Veltrix::WinUtils::Log::Logger;
using LogLevel = Veltrix::WinUtils::Log::Logger::LogLevel;
using Veltrix::WinUtils::Notification::TileNotificationManager;
using Veltrix::WinUtils::Notification::ToastNotificationManager;
using Veltrix::WinUtils::Storage::IsolatedStorageProperty;

// Stands in for the platform toast notifier and keeps each shown toast's body and the thread that
// showed it, so tests can check both the content and where it was delivered from.
class RecordingNotifier : public Runtime::IToastNotifier {
public:
    void Show(const Runtime::ToastContent& toast) override
    {
        // Show can be called from pool threads while the test reads, so both vectors are written
        // under the mutex.
        std::lock_guard lock(mutex);
        shown.push_back(toast.Body);
        threads.push_back(std::this_thread::get_id());
    }
    // Returns a copy taken under the lock, so the caller can compare it without holding the mutex.
    std::vector<std::string> Shown()
    {
        std::lock_guard lock(mutex);
        return shown;
    }
    std::mutex mutex;
    std::vector<std::string> shown;
    std::vector<std::thread::id> threads;
};

// Tiles and toasts over a fresh settings store, a virtual clock and a recording notifier;
// each test starts with a new updater and schedule, as a new run of the app would.
class NotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log level is global, so it is saved here; otherwise a test that raises it to DEBUG
        // would leak that level into later tests.
        m_savedLevel = Logger::Level();
        // SetCurrent returns the clock it replaces, and TearDown puts that clock back.
        m_previousClock = Runtime::Clock::SetCurrent(m_clock);
        Runtime::ToastNotifier::SetCurrent(m_notifier);
        // Restart also creates the first updater and schedule, so every test starts with both
        // installed.
        Restart();
    }
    void TearDown() override
    {
        Runtime::TileUpdater::SetForApplication(nullptr);
        Runtime::ToastSchedule::SetCurrent(nullptr);
        Runtime::ToastNotifier::SetCurrent(nullptr);
        Runtime::Clock::SetCurrent(m_previousClock);
        Logger::SetLevel(m_savedLevel);
    }
    void Restart()
    {
        // The settings store is restarted first so that the new updater and schedule are created
        // over it and can read back what the previous run stored.
        m_settings.Restart();
        Runtime::TileUpdater::SetForApplication(std::make_shared<Runtime::TileUpdater>());
        Runtime::ToastSchedule::SetCurrent(std::make_shared<Runtime::ToastSchedule>());
    }
    bool Logged(const std::string& text) const
    {
        const auto lines = m_settings.LogLines();
        return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.find(text) != std::string::npos; });
    }

    Tests::TempSettings m_settings;
    std::shared_ptr<Runtime::VirtualClock> m_clock = std::make_shared<Runtime::VirtualClock>();
    std::shared_ptr<Runtime::Clock> m_previousClock;
    std::shared_ptr<RecordingNotifier> m_notifier = std::make_shared<RecordingNotifier>();
    LogLevel m_savedLevel = LogLevel::ERROR;
};

TEST_F(NotificationsTest, FlipTile_WithoutWideImagesShowsOnlySquaresAndIsKept)
{
    // A stale position of 3 is stored first, and creating the tile is expected to reset it to 0.
    IsolatedStorageProperty<std::int32_t>("lastFlipTilePosition", 0).SetValue(3);
    Veltrix::Utils::TileUtils::CreateFlipTile({"ms-appx:///a.png", "ms-appx:///b.png"}, std::nullopt);
    // The tiles must still be reported by the updater created here, which shows that the queue
    // survives a new run.
    Restart();
    const auto shown = Runtime::TileUpdater::ForApplication()->Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (Runtime::TileContent{0, "ms-appx:///a.png", "name"}));
    EXPECT_EQ(shown[1].ImageSrc, "ms-appx:///b.png");
    // With more than one tile, the updater is expected to cycle through a queue.
    EXPECT_TRUE(Runtime::TileUpdater::ForApplication()->IsQueueEnabled());
    EXPECT_EQ((IsolatedStorageProperty<std::optional<std::vector<std::string>>>("availableFlipTiles", std::nullopt).Value()),
              (std::vector<std::string>{"ms-appx:///a.png", "ms-appx:///b.png"}));
    // The default of 7 differs from the expected 0, so the check proves that a 0 was stored rather
    // than read as the default.
    EXPECT_EQ(IsolatedStorageProperty<std::int32_t>("lastFlipTilePosition", 7).Value(), 0);

    // A second call replaces the previous set: one square plus one wide image gives two tiles,
    // with the wide one second and using template 10.
    Veltrix::Utils::TileUtils::CreateFlipTile({"ms-appx:///c.png"}, std::vector<std::string>{"ms-appx:///w.png"});
    const auto next = Runtime::TileUpdater::ForApplication()->Shown();
    ASSERT_EQ(next.size(), 2u) << "the old queue is cleared";
    EXPECT_EQ(next[1].TemplateType, 10);
}

TEST_F(NotificationsTest, TileDocument_EmptyAddressAndBranding)
{
    // The missing-image message is written only at DEBUG level.
    Logger::SetLevel(LogLevel::DEBUG);
    EXPECT_FALSE(TileNotificationManager::GetTileOutputScheme("", 0, true));
    EXPECT_TRUE(Logged("Image uri for template type 0 is not set"));
    struct Case {
        int templateType;
        bool useTitle;
        const char* branding;
    };
    // Each case gives a template type, a title flag and the expected branding. Only templates 0
    // and 10 with a title get name branding; every other case here gets none.
    for (const auto& [templateType, useTitle, branding] :
         {Case{0, true, "name"}, Case{10, true, "name"}, Case{0, false, "none"}, Case{14, true, "none"}, Case{15, true, "none"},
          Case{22, true, "none"}, Case{25, true, "none"}, Case{25, false, "none"}})
        EXPECT_EQ(TileNotificationManager::GetTileOutputScheme("x.png", templateType, useTitle)->Branding, branding)
            << templateType << " " << useTitle;
    // At least one ImageAndText template asked for a title must log why name branding was refused.
    EXPECT_TRUE(Logged("Cannot set name branding on ImageAndText tile templates"));
}

TEST_F(NotificationsTest, TileManager_DoesNothingBeforeInitThenShowsAndSchedules)
{
    // A manager that has not been initialised does not reach the updater.
    TileNotificationManager manager;
    manager.SetNotification("m.png", "w.png");
    EXPECT_TRUE(Runtime::TileUpdater::ForApplication()->Shown().empty()) << "no updater yet";

    manager.Init();
    // With the title on, the square tile shown below carries name branding, and the empty wide
    // address adds no second tile.
    manager.SetUseTileTitle(true);
    manager.SetNotification("m.png", "");
    EXPECT_EQ(Runtime::TileUpdater::ForApplication()->Shown(), (std::vector<Runtime::TileContent>{{0, "m.png", "name"}}));
    // A future time schedules the square and wide tiles instead of showing them, which gives two
    // scheduled notifications.
    manager.SetNotification("m2.png", "w2.png", m_clock->WallTime() + 1h);
    EXPECT_EQ(Runtime::TileUpdater::ForApplication()->GetScheduledTileNotifications().size(), 2u);

    // Once the updater is disabled, the new immediate tile is not shown, while the one already
    // shown stays.
    Runtime::TileUpdater::ForApplication()->SetEnabled(false);
    manager.SetNotification("m3.png", "");
    EXPECT_EQ(Runtime::TileUpdater::ForApplication()->Shown().size(), 1u) << "switched off: immediate ones are dropped";

    manager.RemoveNotifications();
    EXPECT_TRUE(Runtime::TileUpdater::ForApplication()->Shown().empty());
    EXPECT_TRUE(Runtime::TileUpdater::ForApplication()->GetScheduledTileNotifications().empty());
}

TEST_F(NotificationsTest, ScheduledToasts_ShownWhenDueOnceAndKeptAcrossRuns)
{
    ToastNotificationManager manager;
    // Before Init the manager has nothing to deliver through, so even a due toast is neither shown
    // nor scheduled.
    manager.SetNotification("never", "", "", m_clock->WallTime(), true);
    EXPECT_TRUE(Runtime::ToastSchedule::Current()->Scheduled().empty()) << "no notifier before Init";
    manager.Init();
    // Without a time the toast is shown at once; the timed ones go to the schedule.
    manager.SetNotification("now", "", "", std::nullopt, true);
    manager.SetNotification("in a minute", "", "", m_clock->WallTime() + 1min, true);
    manager.SetNotification("in an hour", "", "", m_clock->WallTime() + 1h, true);
    EXPECT_EQ(m_notifier->shown, std::vector<std::string>{"now"});

    // The new schedule reads the two pending toasts back from the restarted store. Moving the
    // clock 2 minutes makes only the one-minute toast due.
    Restart();
    m_clock->SetWallTime(m_clock->WallTime() + 2min);
    // The second call returns 0 because a toast shown by ShowDue leaves the schedule and is never
    // shown twice.
    EXPECT_EQ(Runtime::ToastSchedule::Current()->ShowDue(), 1u);
    EXPECT_EQ(Runtime::ToastSchedule::Current()->ShowDue(), 0u);
    EXPECT_EQ(m_notifier->shown, (std::vector<std::string>{"now", "in a minute"}));
    EXPECT_EQ(Runtime::ToastSchedule::Current()->Scheduled().size(), 1u);

    // A manager from a later run can remove toasts scheduled by an earlier one.
    ToastNotificationManager nextRun;
    nextRun.Init();
    nextRun.RemoveNotifications();
    EXPECT_TRUE(Runtime::ToastSchedule::Current()->Scheduled().empty());
}

// The watch hands the showing to the pool: a notification service that is slow to answer
// must not hold the clock's thread, which runs every timer of the app.
TEST_F(NotificationsTest, ScheduleWatch_ShowsToastsAsTheyFallDueOffTheClocksThread)
{
    const auto schedule = Runtime::ToastSchedule::Current();
    // Times are relative to the virtual clock: "soon" falls due at 45 s, and "missed" fell due an
    // hour ago.
    schedule->Add({"App", "soon", ""}, m_clock->WallTime() + 45s);
    schedule->Add({"App", "missed", ""}, m_clock->WallTime() - 1h);   // fell due while the app was closed
    // With a 30 s period, the first tick at 30 s catches only "missed", and the second tick at 60
    // s catches "soon".
    schedule->StartWatching(30s);
    schedule->StartWatching(30s);   // a second start adds no second watch
    m_clock->Advance(30s);
    // Waits for the pool to finish the showing that the tick handed to it; false would mean the
    // pool did not drain within 5 seconds.
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(5s));
    EXPECT_EQ(m_notifier->Shown(), std::vector<std::string>{"missed"});
    m_clock->Advance(30s);   // the virtual clock runs its timers on this thread
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(5s));
    EXPECT_EQ(m_notifier->Shown(), (std::vector<std::string>{"missed", "soon"}));
    // threads is read directly, so the notifier's mutex is held while it is checked.
    std::lock_guard lock(m_notifier->mutex);
    // Exactly two calls show that the second StartWatching added no extra watch, and each call ran
    // off the test thread that drove the clock.
    ASSERT_EQ(m_notifier->threads.size(), 2u);
    for (const auto& thread : m_notifier->threads)
        EXPECT_NE(thread, std::this_thread::get_id());
}

TEST_F(NotificationsTest, ToastDocument_SoundImageAndLaunch)
{
    const auto quiet = ToastNotificationManager::GetToastOutputScheme("Hi", "", "", false);
    EXPECT_TRUE(quiet.AudioElement->Silent);
    EXPECT_FALSE(quiet.ImageSrc);
    // An empty launch argument leaves Launch unset rather than storing an empty string.
    EXPECT_FALSE(quiet.Launch) << "left as the template has it";
    const auto loud = ToastNotificationManager::GetToastOutputScheme("Hi", "i.png", "{}", true);
    EXPECT_FALSE(loud.AudioElement->Silent);
    EXPECT_EQ(loud.ImageSrc, "i.png");
    EXPECT_EQ(loud.Launch, "{}");
}

} // namespace
