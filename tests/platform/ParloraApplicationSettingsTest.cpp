/*
 * Tests the app's settings facade. Boolean, number and text settings read defaults from an empty
 * store, are written to local settings under fixed keys, and survive a restart. Each set raises a
 * SettingsChanged signal, and some setters also report an analytics event, but only when the value
 * really changes. A table of boolean settings drives most checks, so every entry gets the same
 * treatment. The fixture resets the facade's cached properties, installs a recording event tracker
 * and connects a recorder to the signal; TearDown also undoes the build mode and language override
 * that some tests change, since build mode decides whether the stored language override applies.
 */
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Parlora/ParloraSettings.h"
#include "runtime/globalization/ApplicationLanguages.h"
#include "tests/platform/TempSettings.h"
#include "tests/support/RecordingEventTracker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Runtime::SettingValue;
using Tests::RecordingEventTracker;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::Parlora::ParloraSettings;
using Veltrix::Parlora::SettingsProperty;
using Veltrix::Parlora::Events::EventTracker;
using Settings = Veltrix::Parlora::ParloraApplicationSettings;

namespace {

// A boolean setting: its accessors, key, default, the analytics name its setter reports
// a change under, and the SettingsProperty its setter raises.
struct BoolSetting {
    // Used only in failure messages.
    const char* name;
    // get and set point at the facade's static accessors for this setting.
    bool (*get)();
    void (*set)(bool);
    const char* key;
    bool defaultValue;
    // Null when the setter reports no analytics event.
    const char* analyticsName;
    // Empty when the setter raises no SettingsChanged signal.
    std::optional<SettingsProperty> raised;
};

// One row per boolean setting; the row count also feeds the stored-size check after a restart.
const BoolSetting BoolSettings[] = {
    {"IsChildMode", &Settings::IsChildMode, &Settings::SetIsChildMode, "isChildMode", false, "child-mode", SettingsProperty::ChildMode},
    {"IsViolenceAllowed", &Settings::IsViolenceAllowed, &Settings::SetIsViolenceAllowed, "isViolenceAllowed", true, "violence", SettingsProperty::Violence},
    {"PushNotifications", &Settings::PushNotifications, &Settings::SetPushNotifications, "pushNotificationSubscription", true, nullptr, SettingsProperty::PushNotifications},
    {"UserRecordedVideos", &Settings::UserRecordedVideos, &Settings::SetUserRecordedVideos, "userRecordedVideos", true, nullptr, SettingsProperty::UserRecordedVideos},
    {"LongerListening", &Settings::LongerListening, &Settings::SetLongerListening, "longerListening", false, "long-listen", SettingsProperty::LongerListening},
    {"LuminorToys", &Settings::LuminorToys, &Settings::SetLuminorToys, "luminorToys", false, nullptr, SettingsProperty::LuminorToys},
    {"IsLuminorMode", &Settings::IsLuminorMode, &Settings::SetIsLuminorMode, "isLuminorMode", false, nullptr, std::nullopt},
    {"SubscribedToNewsLetter", &Settings::SubscribedToNewsLetter, &Settings::SetSubscribedToNewsLetter, "newsletter", false, nullptr, SettingsProperty::SubscribedToNewsLetter},
    {"IsDebugMode", &Settings::IsDebugMode, &Settings::SetIsDebugMode, "isDebugMode", false, nullptr, std::nullopt},
    {"IsStackTraceMode", &Settings::IsStackTraceMode, &Settings::SetIsStackTraceMode, "isStackTraceMode", true, nullptr, std::nullopt},
    {"ShowDebugPopups", &Settings::ShowDebugPopups, &Settings::SetShowDebugPopups, "showDebugPopups", false, nullptr, SettingsProperty::ShowDebugPopups},
    {"DebugAds", &Settings::DebugAds, &Settings::SetDebugAds, "debugAds", false, nullptr, std::nullopt},
    {"IsMemoryLabel", &Settings::IsMemoryLabel, &Settings::SetIsMemoryLabel, "isMemoryLabel", false, nullptr, SettingsProperty::MemoryLabel},
};

// Builds the event that a reporting setter is expected to send: group "settings", id "change", the
// setting's analytics name, and "on" or "off".
RecordingEventTracker::Event SettingsChange(const char* name, bool value)
{
    RecordingEventTracker::Event event;
    event.groupId = "settings";
    event.eventId = "change";
    event.param1 = name;
    event.param2 = value ? "on" : "off";
    return event;
}

class ParloraApplicationSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops any values the facade cached in an earlier test, so reads go to this test's store.
        ParloraApplicationSettings::ResetProperties();
        EventTracker::SetInstance(m_tracker);
    }
    void TearDown() override
    {
        ParloraApplicationSettings::ResetProperties();
        EventTracker::SetInstance(nullptr);
        // Build mode and the language override are process-wide and are set by some tests, so they
        // are reset here.
        ParloraSettings::SetBuildMode(std::nullopt);
        Runtime::ApplicationLanguages::SetPrimaryLanguageOverride({});
    }

    std::vector<SettingsProperty> Raised() const
    {
        // The signal handler can run on other threads, so the copy is taken under the same mutex
        // the handler writes under.
        std::lock_guard lock(m_mutex);
        return m_raised;
    }

    // Restarts the app's settings over the same file.
    void Restart()
    {
        m_settings.Restart();
        // Cached values are dropped as well, so the next reads come from the reopened file rather
        // than from memory.
        ParloraApplicationSettings::ResetProperties();
    }

    Tests::TempSettings m_settings;
    std::shared_ptr<RecordingEventTracker> m_tracker = std::make_shared<RecordingEventTracker>();
    // Made mutable so that the const Raised can lock it.
    mutable std::mutex m_mutex;
    std::vector<SettingsProperty> m_raised;
    // Declared last, so it connects after the other members exist and is destroyed first,
    // disconnecting before m_raised and m_mutex go away.
    boost::signals2::scoped_connection m_connection = ParloraApplicationSettings::SettingsChanged().connect(
        [this](SettingsProperty property) {
            std::lock_guard lock(m_mutex);
            m_raised.push_back(property);
        });
};

TEST_F(ParloraApplicationSettingsTest, FreshInstall_ReadsDefaultsAndStoresNothing)
{
    for (const BoolSetting& setting : BoolSettings)
        EXPECT_EQ(setting.get(), setting.defaultValue) << setting.name;
    EXPECT_EQ(ParloraApplicationSettings::PrivacyPolicyLastVersion(), 0);
    EXPECT_FALSE(ParloraApplicationSettings::ApplicationCrashed());

    // With no build mode set, the build counts as release and the override reads as an empty
    // string; in Prod with nothing stored, it reads as nullopt.
    EXPECT_EQ(ParloraApplicationSettings::LanguageOverride(), ""); // release build
    ParloraSettings::SetBuildMode("Prod");
    EXPECT_EQ(ParloraApplicationSettings::LanguageOverride(), std::nullopt);

    // Reading defaults must not write them to the store.
    EXPECT_EQ(m_settings.Local().Size(), 0u);
}

TEST_F(ParloraApplicationSettingsTest, EverySetting_IsKeptUnderItsKeyWithItsTypeAcrossRestart)
{
    for (const BoolSetting& setting : BoolSettings)
        setting.set(!setting.defaultValue);
    ParloraApplicationSettings::SetPrivacyPolicyLastVersion(3);
    ParloraApplicationSettings::SetLanguageOverride("de-DE");

    Restart();
    // Devel makes LanguageOverride return the stored text instead of the release empty string.
    ParloraSettings::SetBuildMode("Devel");

    for (const BoolSetting& setting : BoolSettings) {
        // The stored value must be a boolean, not merely something equal after conversion.
        EXPECT_EQ(m_settings.Stored(setting.key), SettingValue(!setting.defaultValue)) << setting.key;
        EXPECT_EQ(setting.get(), !setting.defaultValue) << setting.name;
    }
    EXPECT_EQ(m_settings.Stored("privacyPolicyLastVersion"), SettingValue(std::int32_t {3}));
    EXPECT_EQ(ParloraApplicationSettings::PrivacyPolicyLastVersion(), 3);
    EXPECT_EQ(m_settings.Stored("languageOverride"), SettingValue("de-DE"));
    EXPECT_EQ(ParloraApplicationSettings::LanguageOverride(), "de-DE");
    // 13 boolean rows plus the number and the text give 15 entries, one per setting.
    EXPECT_EQ(m_settings.Local().Size(), std::size(BoolSettings) + 2);
}

TEST_F(ParloraApplicationSettingsTest, Setters_ReportChangesAndRaiseTheirPropertyOnEverySet)
{
    for (const BoolSetting& setting : BoolSettings) {
        SCOPED_TRACE(setting.name);
        // The tracker and the recorder accumulate over the loop, so the counts before this row are
        // kept and only this row's events and signals are compared.
        const auto eventsBefore = m_tracker->Events().size();
        const auto raisedBefore = Raised().size();

        // When set to a new value, then to the same value again
        setting.set(!setting.defaultValue);
        setting.set(!setting.defaultValue);

        // Then a change is reported once, and the event raised at each set
        const auto events = m_tracker->Events();
        // Only the first set is a change, so a reporting setting yields exactly one event.
        const std::vector<RecordingEventTracker::Event> reported(events.begin() + eventsBefore, events.end());
        if (setting.analyticsName)
            EXPECT_EQ(reported, std::vector {SettingsChange(setting.analyticsName, !setting.defaultValue)});
        else
            EXPECT_TRUE(reported.empty());

        const auto raised = Raised();
        const std::vector<SettingsProperty> raisedNow(raised.begin() + raisedBefore, raised.end());
        // The signal is raised on both sets, including the one that changed nothing.
        if (setting.raised)
            EXPECT_EQ(raisedNow, std::vector(2, *setting.raised));
        else
            EXPECT_TRUE(raisedNow.empty());
    }
}

TEST_F(ParloraApplicationSettingsTest, ReportingSetters_ReportBothDirections)
{
    // Child mode is set on and then off so that both directions are reported; the other two are
    // each set away from their defaults of true and false.
    ParloraApplicationSettings::SetIsChildMode(true);
    ParloraApplicationSettings::SetIsChildMode(false);
    ParloraApplicationSettings::SetIsViolenceAllowed(false);
    ParloraApplicationSettings::SetLongerListening(true);

    EXPECT_EQ(m_tracker->Events(), (std::vector {SettingsChange("child-mode", true), SettingsChange("child-mode", false),
                                                 SettingsChange("violence", false), SettingsChange("long-listen", true)}));
}

TEST_F(ParloraApplicationSettingsTest, TextAndNumberSettings_RaiseNothing)
{
    ParloraApplicationSettings::SetLanguageOverride("fr");
    // Setting nullopt removes the key, so Stored finds nothing afterwards.
    ParloraApplicationSettings::SetLanguageOverride(std::nullopt);
    ParloraApplicationSettings::SetPrivacyPolicyLastVersion(2);

    EXPECT_TRUE(Raised().empty());
    EXPECT_TRUE(m_tracker->Events().empty());
    EXPECT_FALSE(m_settings.Stored("languageOverride"));
}

TEST_F(ParloraApplicationSettingsTest, FailingHandler_ReachesTheCallerAfterTheValueIsStored)
{
    // The handler's exception leaves the setter and reaches this caller.
    boost::signals2::scoped_connection failing =
        ParloraApplicationSettings::SettingsChanged().connect([](SettingsProperty) { throw std::runtime_error("handler"); });

    EXPECT_THROW(ParloraApplicationSettings::SetIsChildMode(true), std::runtime_error);

    // The value was already stored and the event already reported before the handler threw.
    EXPECT_TRUE(ParloraApplicationSettings::IsChildMode());
    EXPECT_EQ(m_tracker->Events(), std::vector {SettingsChange("child-mode", true)});
}

TEST_F(ParloraApplicationSettingsTest, LanguageOverride_IsTheStoredTextOnlyInProdAndDevelBuilds)
{
    struct Case {
        std::optional<std::string> buildMode;
        std::string expected;
    };
    // Only Prod and Devel return the stored text; an unset build mode and Release give an empty
    // override.
    const Case cases[] = {{std::nullopt, ""}, {"Release", ""}, {"Prod", "de-DE"}, {"Devel", "de-DE"}};
    ParloraApplicationSettings::SetLanguageOverride("de-DE");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.buildMode.value_or("unset"));
        ParloraSettings::SetBuildMode(c.buildMode);
        // A different language is set before each apply, so the check shows that ApplyLanguage
        // replaced it, including with the empty string.
        Runtime::ApplicationLanguages::SetPrimaryLanguageOverride("it");

        EXPECT_EQ(ParloraApplicationSettings::LanguageOverride(), c.expected);
        ParloraApplicationSettings::ApplyLanguage();
        EXPECT_EQ(Runtime::ApplicationLanguages::PrimaryLanguageOverride(), c.expected);
    }

    // No stored language clears the override
    ParloraApplicationSettings::SetLanguageOverride(std::nullopt);
    ParloraApplicationSettings::ApplyLanguage();
    EXPECT_EQ(Runtime::ApplicationLanguages::PrimaryLanguageOverride(), "");
}

TEST_F(ParloraApplicationSettingsTest, UnreadableStoredSetting_ReadsAsDefault)
{
    // Given a text where a boolean belongs (a store damaged or written by another version)
    m_settings.Local().Insert("isViolenceAllowed", "yes");
    // A 64-bit integer where a 32-bit one is read also counts as unreadable.
    m_settings.Local().Insert("privacyPolicyLastVersion", std::int64_t {4});

    // Then start-up reads the defaults instead of failing, and the next set replaces it
    EXPECT_TRUE(ParloraApplicationSettings::IsViolenceAllowed());
    EXPECT_EQ(ParloraApplicationSettings::PrivacyPolicyLastVersion(), 0);
    ParloraApplicationSettings::SetIsViolenceAllowed(false);
    EXPECT_EQ(m_settings.Stored("isViolenceAllowed"), SettingValue(false));
    // The set counts as a change from the default true, so it is reported.
    EXPECT_EQ(m_tracker->Events(), std::vector {SettingsChange("violence", false)});
}

TEST_F(ParloraApplicationSettingsTest, SettersOnSeveralThreads_EachSetRaisesOnceAndReportsOnlyRealChanges)
{
    // 4 threads each set child mode 10 times, alternating by (t + i) % 2, so the value flips often
    // across threads.
    constexpr int Threads = 4;
    constexpr int SetsPerThread = 10;
    std::atomic<int> extraCalls = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([t, &extraCalls] {
            for (int i = 0; i < SetsPerThread; ++i) {
                ParloraApplicationSettings::SetIsChildMode((t + i) % 2 == 0);
                // Handlers come and go while other threads raise the event
                boost::signals2::scoped_connection extra =
                    ParloraApplicationSettings::SettingsChanged().connect([&extraCalls](SettingsProperty) { ++extraCalls; });
                (void)ParloraApplicationSettings::IsChildMode();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    // Each of the 40 sets must raise exactly once on the fixture's recorder, even while other
    // connections come and go.
    EXPECT_EQ(Raised(), std::vector(Threads * SetsPerThread, SettingsProperty::ChildMode));
    // Each thread has at most one extra handler connected at a time, so a raise reaches at most 4
    // of them, and 40 raises give at most 160 calls.
    EXPECT_LE(extraCalls.load(), Threads * Threads * SetsPerThread);
    const auto events = m_tracker->Events();
    // There is at most one event per set, since only sets that change the value report.
    EXPECT_LE(events.size(), static_cast<size_t>(Threads * SetsPerThread));
    for (const auto& event : events)
        EXPECT_TRUE(event == SettingsChange("child-mode", true) || event == SettingsChange("child-mode", false)) << event;
}

// Build mode selects at most one of Devel and Prod, and an unset or Release mode counts as
// release.
TEST(ParloraSettingsTest, BuildMode_SelectsOneSwitchAndCountsAsReleaseUntilSet)
{
    struct Case {
        std::optional<std::string> buildMode;
        bool devel, prod, release;
    };
    const Case cases[] = {
        {std::nullopt, false, false, true},
        {"Devel", true, false, false},
        {"Prod", false, true, false},
        {"Release", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buildMode.value_or("unset"));
        ParloraSettings::SetBuildMode(c.buildMode);
        EXPECT_EQ(ParloraSettings::BuildMode(), c.buildMode);
        EXPECT_EQ(ParloraSettings::IsDevel(), c.devel);
        EXPECT_EQ(ParloraSettings::IsProd(), c.prod);
        EXPECT_EQ(ParloraSettings::IsRelease(), c.release);
    }
    // Leaves the process-wide build mode unset for later tests.
    ParloraSettings::SetBuildMode(std::nullopt);
}

} // namespace
