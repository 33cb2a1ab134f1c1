/*
 * Checks how InterstitialManager moves through its interstitial providers: which one it asks to
 * load, when it moves on, when a pass ends and how long the next pass waits. Each test builds a
 * manager from settings that list the three ScriptedInterstitial providers P0, P1 and P2. It first
 * calls Initialize, then SetInterstitialsEnabled(true), which starts the rotation. The test then
 * makes providers fill, fail or close, and moves the fixture's clock forward. It reads the results
 * from each provider's load count, CurrIndex, the Ready and Visible records, and ShowInterstitial.
 */
#include "AdsTestSupport.h"
#include "ScriptedInterstitial.h"

#include "ads/AdManager.h"
#include "ads/AdSettings.h"
#include "ads/InterstitialManager.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "tests/runtime/TaskTestSupport.h"

using namespace std::chrono_literals;
using AdsTests::ScriptedInterstitial;
using Veltrix::Ads::AdSettings;
using Veltrix::Ads::InterstitialManager;
using Veltrix::Ads::Model::Manager;

class InterstitialRotationTest : public AdsTests::AdsTest {
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        for (const char* name : {"P0", "P1", "P2"})
            Providers.push_back(std::make_shared<ScriptedInterstitial>(name));
        // The empty weak_ptr means no AdManager backs this manager, so a show's time is not saved
        // anywhere; Show_StoresItsTimeForTheNextRun builds its manager with a real one.
        Interstitials = std::make_shared<InterstitialManager>(std::weak_ptr<Veltrix::Ads::AdManager>());
        Interstitials->InterstitialReadyEvent.connect([this](auto*, bool ready) { Ready = ready; });
        // Visible keeps every change in order, so a show followed by a close reads {true, false}.
        Interstitials->InterstitialVisibilityEvent.connect([this](auto*, bool visible) { Visible.push_back(visible); });
    }

    AdSettings Settings(std::vector<std::string> priority = {"P0", "P1", "P2"})
    {
        AdSettings settings;
        // Every scripted provider is configured here; only the priority list decides which names
        // take part and in what order, as UnknownNames shows.
        settings.InterstitialProvidersConfig.emplace(Providers.begin(), Providers.end());
        settings.InterstitialProviderPriority = std::move(priority);
        return settings;
    }

    // Load requests per provider, in the order P0, P1, P2; every rotation expectation compares
    // against this shape.
    std::vector<int> Asked() const
    {
        std::vector<int> asked;
        for (const auto& provider : Providers)
            asked.push_back(provider->Asked);
        return asked;
    }

    void Advance(std::chrono::milliseconds by) { Clock->Advance(by); }

    std::vector<std::shared_ptr<ScriptedInterstitial>> Providers;
    std::shared_ptr<InterstitialManager> Interstitials;
    bool Ready = false;
    std::vector<bool> Visible;
};

TEST_F(InterstitialRotationTest, NoneFills_PassEndsAndTheNextWaitsOneLoadTimeout)
{
    // Trace: enabling asks P0; each failure asks the next at once, so after P1 fails the counts
    // are {1, 1, 1}; P2 failing ends the pass with no fill and CurrIndex returns to StartSentinel.
    Interstitials->Initialize(Settings());
    Interstitials->SetInterstitialsEnabled(true);
    EXPECT_EQ(Asked(), (std::vector<int>{1, 0, 0}));
    Providers[0]->Fail();
    Providers[1]->Fail();
    EXPECT_EQ(Asked(), (std::vector<int>{1, 1, 1}));
    Providers[2]->Fail();
    EXPECT_EQ(Interstitials->CurrIndex(), Manager::StartSentinel);

    // The next pass waits one full load timeout: at 9999 ms nothing is asked, and at 10000 ms P0
    // is asked a second time.
    Advance(9999ms);
    EXPECT_EQ(Asked(), (std::vector<int>{1, 1, 1}));
    Advance(1ms);
    EXPECT_EQ(Asked(), (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(Interstitials->CurrIndex(), 0);
}

TEST_F(InterstitialRotationTest, SilentProvider_TimesOutToTheNext)
{
    Interstitials->Initialize(Settings());
    Interstitials->SetInterstitialsEnabled(true);
    // P0 neither fills nor fails, so after each 10 s load timeout the rotation moves to the next
    // provider.
    Advance(10s);
    EXPECT_EQ(Asked(), (std::vector<int>{1, 1, 0}));
    Advance(10s);
    EXPECT_EQ(Asked(), (std::vector<int>{1, 1, 1}));
}

// The second fills: the rotation waits for the show; closing loads the next at once and
// a pass that had a fill starts over without waiting.
TEST_F(InterstitialRotationTest, SecondFills_NextPassStartsAtOnce)
{
    Interstitials->Initialize(Settings());
    Interstitials->SetInterstitialsEnabled(true);
    Providers[0]->Fail();
    Providers[1]->Fill();
    EXPECT_TRUE(Ready);
    // A fill holds the rotation on P1: 60 s later P2 has still not been asked.
    Advance(60s);
    EXPECT_EQ(Asked(), (std::vector<int>{1, 1, 0}));

    EXPECT_TRUE(Interstitials->ShowInterstitial());
    EXPECT_EQ(Providers[1]->Shown, 1);
    // Closing the shown ad clears Ready and asks P2 at once; when P2 fails, the pass that had a
    // fill starts over at P0 with no timeout wait.
    Providers[1]->Close();
    EXPECT_FALSE(Ready);
    EXPECT_EQ(Visible, (std::vector<bool>{true, false}));
    EXPECT_EQ(Asked(), (std::vector<int>{1, 1, 1}));
    Providers[2]->Fail();
    EXPECT_EQ(Asked(), (std::vector<int>{2, 1, 1}));
}

TEST_F(InterstitialRotationTest, NoNetwork_AsksNothing)
{
    // With no network, nothing is asked even after 60 s, and the index never leaves the sentinel.
    Device->Network = false;
    Interstitials->Initialize(Settings());
    Interstitials->SetInterstitialsEnabled(true);
    Advance(60s);
    EXPECT_EQ(Asked(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Interstitials->CurrIndex(), Manager::StartSentinel);
}

TEST_F(InterstitialRotationTest, UnknownNames_AreLeftOutOfTheRotation)
{
    // "Unknown" is dropped while "p2" is kept as written; the counts show it asks P2. Trace: P2 is
    // asked first and fails, then P0 fails, then the third entry "P2" asks it again, giving {1, 0,
    // 2}.
    Interstitials->Initialize(Settings({"p2", "Unknown", "P0", "P2"}));
    EXPECT_EQ(Interstitials->ProviderList(), (std::vector<std::string>{"p2", "P0", "P2"}));
    Interstitials->SetInterstitialsEnabled(true);
    Providers[2]->Fail();
    Providers[0]->Fail();
    EXPECT_EQ(Asked(), (std::vector<int>{1, 0, 2}));

    // No providers configured: nothing is accepted and nothing starts
    InterstitialManager empty{std::weak_ptr<Veltrix::Ads::AdManager>()};
    empty.Initialize(AdSettings{});
    empty.SetProviderList({"P0"});
    EXPECT_TRUE(empty.ProviderList().empty());
    empty.SetInterstitialsEnabled(true);
    EXPECT_EQ(empty.CurrIndex(), Manager::StartSentinel);
}

TEST_F(InterstitialRotationTest, TestMode_ShortensTheLoadTimeout)
{
    Interstitials->Initialize(Settings());
    // Test mode halves the load timeout from 10 s to 5 s and makes providers show test ads;
    // turning it off restores 10 s.
    Interstitials->SetTestMode(true);
    EXPECT_EQ(Interstitials->FallbackTimer().Interval(), 5s);
    Interstitials->SetInterstitialsEnabled(true);
    EXPECT_TRUE(Providers[0]->ShowTestAds());
    Advance(5s);
    EXPECT_EQ(Asked(), (std::vector<int>{1, 1, 0}));
    Interstitials->SetTestMode(false);
    EXPECT_EQ(Interstitials->FallbackTimer().Interval(), 10s);
}

// The app's window hidden and shown again, as the bus reports it, suspend and resume the
// rotation; a manager that is gone hears nothing more.
TEST_F(InterstitialRotationTest, WindowHiddenAndShownOnTheBus_SuspendAndResume)
{
    using Veltrix::Parlora::Events::CommonEvents;
    // The bus is a process-wide singleton, so its application events reach the fixture's manager.
    auto& bus = Veltrix::Parlora::Events::EventBus::Instance();
    Interstitials->Initialize(Settings());
    Interstitials->SetInterstitialsEnabled(true);
    bus.FireEvent(CommonEvents::ApplicationDeactivated);
    Advance(60s);
    EXPECT_EQ(Asked(), (std::vector<int>{1, 0, 0}));
    bus.FireEvent(CommonEvents::ApplicationActivated);
    Advance(10s);
    EXPECT_EQ(Asked(), (std::vector<int>{1, 1, 0}));

    // After the manager is destroyed, firing the events again must still leave the test running to
    // its end.
    Interstitials.reset();
    bus.FireEvent(CommonEvents::ApplicationDeactivated);
    bus.FireEvent(CommonEvents::ApplicationActivated);
}

TEST_F(InterstitialRotationTest, Suspend_StopsTimersUntilResume)
{
    Interstitials->Initialize(Settings());
    Interstitials->SetInterstitialsEnabled(true);
    // Suspending stops the load timeout. The 60 s spent suspended count for nothing: after the
    // resume, P1 is asked only once another 10 s have passed.
    Interstitials->OnAppSuspending();
    Advance(60s);
    EXPECT_EQ(Asked(), (std::vector<int>{1, 0, 0}));
    Interstitials->OnAppResuming();
    Advance(9s);
    EXPECT_EQ(Asked(), (std::vector<int>{1, 0, 0}));
    Advance(1s);
    EXPECT_EQ(Asked(), (std::vector<int>{1, 1, 0}));

    // A loaded ad keeps its place across a resume: no load time-out runs
    Providers[1]->Fill();
    Interstitials->OnAppSuspending();
    Interstitials->OnAppResuming();
    Advance(60s);
    EXPECT_EQ(Asked(), (std::vector<int>{1, 1, 0}));
}

// The spacing rule: a stored time less than 180 s ago refuses every show of the run; an
// older one allows one show per run; test mode ignores both.
TEST_F(InterstitialRotationTest, SpacingRule_Table)
{
    // ago sets how long before now the previous show is stored; shows lists the expected result of
    // each show attempt in one run.
    struct Case {
        std::chrono::seconds ago;
        bool testMode;
        std::vector<bool> shows;
    };
    // Traces: 100 s ago refuses both attempts. 200 s ago allows the first and refuses the second,
    // because that show now counts as this run's. Test mode allows both. 0 s ago refuses.
    for (const Case& c : std::vector<Case>{{100s, false, {false, false}},
                                           {200s, false, {true, false}},
                                           {100s, true, {true, true}},
                                           {std::chrono::seconds(0), false, {false}}}) {
        SCOPED_TRACE(c.ago.count());
        AdSettings settings = Settings();
        settings.PreviousInterstitialTicks = AdSettings::LocalTicks(Clock->WallTime() - c.ago);
        InterstitialManager manager{std::weak_ptr<Veltrix::Ads::AdManager>()};
        manager.Initialize(settings);
        manager.SetTestMode(c.testMode);
        manager.SetInterstitialsEnabled(true);
        for (const bool expected : c.shows) {
            // Forcing the current instance ready leaves the spacing rule as the only thing that
            // decides the show.
            manager.Instance()->SetInterstitialReady(true);
            EXPECT_EQ(manager.ShowInterstitial(), expected);
        }
    }
    // Never shown before (ticks 0): allowed
    InterstitialManager fresh{std::weak_ptr<Veltrix::Ads::AdManager>()};
    fresh.Initialize(Settings());
    // Settings() leaves PreviousInterstitialTicks at its default.
    EXPECT_FALSE(fresh.InterstitialWasShown());
    // A stored time beyond the clock's reach (a damaged file) is later than now, as a
    // time in the near future is: refused
    for (const std::int64_t ticks : {AdSettings::LocalTicks(Clock->WallTime() + 24h), std::numeric_limits<std::int64_t>::max()}) {
        AdSettings settings = Settings();
        settings.PreviousInterstitialTicks = ticks;
        InterstitialManager manager{std::weak_ptr<Veltrix::Ads::AdManager>()};
        manager.Initialize(settings);
        EXPECT_TRUE(manager.InterstitialWasShown()) << ticks;
    }
}

// A show stores its time in the settings file, which the next run reads.
TEST_F(InterstitialRotationTest, Show_StoresItsTimeForTheNextRun)
{
    // Saving first gives the loader a file, which the show then updates with its time.
    auto adManager = std::make_shared<Veltrix::Ads::AdManager>();
    adManager->SettingsLoader().Save(Settings());
    InterstitialManager manager{adManager};
    manager.Initialize(Settings());
    manager.SetInterstitialsEnabled(true);
    Providers[0]->Fill();
    ASSERT_TRUE(manager.ShowInterstitial());
    const auto expected = AdSettings::LocalTicks(Clock->WallTime());
    // The time is saved in the background, so work is pumped until the loaded ticks equal the wall
    // time of the show.
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return adManager->SettingsLoader().Load()->PreviousInterstitialTicks == expected; }));

    InterstitialManager nextRun{adManager};
    nextRun.Initialize(*adManager->SettingsLoader().Load());
    EXPECT_TRUE(nextRun.InterstitialWasShown());
    // Once 180 s have passed, IsNewInterstitialSession checks the stored time again and the
    // previous show no longer counts.
    Clock->Advance(180s);
    nextRun.IsNewInterstitialSession();
    EXPECT_FALSE(nextRun.InterstitialWasShown());
}
