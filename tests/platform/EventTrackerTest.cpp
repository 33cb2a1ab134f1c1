#include "platform/Parlora/Events/DummyEventTracker.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "tests/support/RecordingEventTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using Tests::RecordingEventTracker;
using Veltrix::Parlora::Events::DummyEventTracker;
using Veltrix::Parlora::Events::EventTracker;
using Veltrix::Parlora::Events::IEventTracker;

namespace Veltrix::Gleamnet::Data {
// Stands in for the network library's session: the trackers only hold it.
class EventingAppSession {};
} // namespace Veltrix::Gleamnet::Data

namespace {

class EventTrackerTest : public ::testing::Test {
protected:
    void TearDown() override { EventTracker::SetInstance(nullptr); }
};

TEST_F(EventTrackerTest, Instance_DefaultsToATrackerThatKeepsNothing)
{
    const auto tracker = EventTracker::Instance();
    ASSERT_NE(tracker, nullptr);
    EXPECT_NE(dynamic_cast<DummyEventTracker*>(tracker.get()), nullptr);
    EXPECT_EQ(EventTracker::Instance(), tracker);

    // Reports are accepted and dropped; only the session is kept
    tracker->AddEvent("settings", "change", "child-mode", "on");
    tracker->AddEvent("ads", "banner-show", std::chrono::milliseconds(250));
    tracker->AddCurrencyEvent("addon-p", "hat", "gc", 10, 90);
    tracker->OnAppStart();
    auto session = std::make_shared<Veltrix::Gleamnet::Data::EventingAppSession>();
    tracker->SetAppSession(session);
    EXPECT_EQ(tracker->AppSession(), session);
}

TEST_F(EventTrackerTest, SetInstance_InstallsATrackerAndNullRestoresTheDefault)
{
    auto recorder = std::make_shared<RecordingEventTracker>();
    EventTracker::SetInstance(recorder);
    EXPECT_EQ(EventTracker::Instance(), recorder);

    EventTracker::SetInstance(nullptr);
    const auto restored = EventTracker::Instance();
    EXPECT_NE(restored, recorder);
    EXPECT_NE(dynamic_cast<DummyEventTracker*>(restored.get()), nullptr);
}

TEST_F(EventTrackerTest, AddEvent_DefaultsLeaveEveryOptionalParameterAbsent)
{
    // Given the recorder installed
    auto recorder = std::make_shared<RecordingEventTracker>();
    EventTracker::SetInstance(recorder);

    // When reports are made through the interface with and without the optional values
    IEventTracker& tracker = *EventTracker::Instance();
    tracker.AddEvent("screen-info", "screen-enter");
    tracker.AddEvent("ads", "interstitial-show", "", "provider");
    tracker.AddEvent("g", "e", "p1", "p2", 3, 4, "p5", "data", true);
    tracker.AddEvent("ads", "banner-show", std::chrono::milliseconds(1500), "", "provider");

    // Then each arrives as given, absent values left absent and forceActive false
    using Event = RecordingEventTracker::Event;
    const std::vector<Event> expected{
        {"screen-info", "screen-enter", std::nullopt, "", "", std::nullopt, std::nullopt, "", "", false},
        {"ads", "interstitial-show", std::nullopt, "", "provider", std::nullopt, std::nullopt, "", "", false},
        {"g", "e", std::nullopt, "p1", "p2", 3, 4, "p5", "data", true},
        {"ads", "banner-show", std::chrono::milliseconds(1500), "", "provider", std::nullopt, std::nullopt, "", "",
         false},
    };
    EXPECT_EQ(recorder->Events(), expected);
}

// An empty first parameter written as {} must not be taken for an elapsed time.
template <typename Tracker>
concept TakesBracesAfterEventId = requires(Tracker& tracker) { tracker.AddEvent("ads", "interstitial-show", {}, "p"); };
static_assert(!TakesBracesAfterEventId<IEventTracker>);

TEST_F(EventTrackerTest, Instance_CanBeReadAndReplacedFromManyThreads)
{
    // Given threads reporting numbered events through Instance while others switch it
    // between two recorders
    constexpr int reporters = 4;
    constexpr int perReporter = 500;
    auto first = std::make_shared<RecordingEventTracker>();
    auto second = std::make_shared<RecordingEventTracker>();
    EventTracker::SetInstance(first);
    std::vector<std::thread> threads;
    for (int t = 0; t < reporters; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < perReporter; ++i)
                EventTracker::Instance()->AddEvent("g", std::to_string(t), std::to_string(i));
        });
        threads.emplace_back([&first, &second] {
            for (int i = 0; i < perReporter; ++i)
                EventTracker::SetInstance(i % 2 ? first : second);
        });
    }
    for (auto& thread : threads)
        thread.join();

    // Then every report reached exactly one of them, and each reporter's reports reached
    // each recorder in the order they were made
    std::vector<std::vector<int>> seen(reporters, std::vector<int>(perReporter, 0));
    for (const auto& recorder : {first, second}) {
        std::vector<int> last(reporters, -1);
        for (const auto& event : recorder->Events()) {
            const int t = std::stoi(event.eventId);
            const int i = std::stoi(event.param1);
            ASSERT_TRUE(t >= 0 && t < reporters && i >= 0 && i < perReporter) << event;
            EXPECT_GT(i, last[t]) << event;
            last[t] = i;
            ++seen[t][i];
        }
    }
    for (int t = 0; t < reporters; ++t)
        EXPECT_EQ(seen[t], std::vector<int>(perReporter, 1)) << "reporter " << t;
}

} // namespace
