// The game's clip reward road: crediting watched clips and the reward pop-up over the
// control that started the clip, with its watch-another button.

#include "ads/VideoClipProvider.h"
#include "game/Ads/GameVideoAdManager.h"
#include "runtime/clock/VirtualClock.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Veltrix::Core::VideoClipProvider;
using Veltrix::Mimblet::Ads::GameVideoAdManager;
using Caller = GameVideoAdManager::Caller;
using Result = GameVideoAdManager::PopupResult;

namespace {

// A pop-up that returns a fixed result at once and records whether the manager hid its spinner.
class FakePopup final : public GameVideoAdManager::RewardPopup {
public:
    explicit FakePopup(Result result) : m_result(result) {}
    void HideSpinner() override { SpinnerHidden = true; }
    QCoro::Task<Result> ShowAsync() override { co_return m_result; }
    bool SpinnerHidden = false;

private:
    Result m_result;
};

class GameVideoAdManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Runtime::Clock::SetCurrent(Clock);
        // Each call of the page handler counts as one clip shown.
        Provider->SetShowPageHandler([this](auto, auto) { ++PagesShown; });
        Provider->Init(true);
    }
    void TearDown() override { Runtime::Clock::SetCurrent(nullptr); }

    // RewardOffer records the credit and calls `fulfilled` at once. CreateRewardPopup returns a
    // FakePopup built with NextResult at creation time, so set NextResult before the pop-up is
    // created. Post only queues actions, so a test runs them explicitly.
    GameVideoAdManager::Services MakeServices()
    {
        return {
            .RewardOffer = [this](std::int32_t amount, std::function<void()> fulfilled) {
                Credited.push_back(amount);
                fulfilled();
            },
            .CreateRewardPopup = [this](std::int32_t amount, std::string_view) {
                PopupAmounts.push_back(amount);
                return LastPopup = std::make_shared<FakePopup>(NextResult);
            },
            .ShowPurchaseControl = [this](std::function<void()> loaded) -> QCoro::Task<void> {
                Log.push_back("purchase shown");
                loaded();
                co_return;
            },
            .PreventGamePlayback = [this](const std::string& reason) { Log.push_back("prevent " + reason); },
            .AllowGamePlayback = [this](const std::string& reason) { Log.push_back("allow " + reason); },
            .Post = [this](std::function<void()> action) { Posted.push_back(std::move(action)); },
        };
    }

    // The simulated clip of test mode becomes ready.
    void MakeClipReady()
    {
        Provider->StartLoadingVideoClip();
        // Advancing the virtual clock completes the provider's timed load without real waiting.
        Clock->Advance(std::chrono::milliseconds(3000));
    }

    // Watches one clip to the end (the debug panel's watch button).
    void WatchClip(GameVideoAdManager& manager, Caller caller)
    {
        MakeClipReady();
        manager.StartShowingVideoClip(caller);
        // Passing true reports the clip as watched to the end.
        Provider->TestModeCallback(true);
    }

    std::shared_ptr<Runtime::VirtualClock> Clock = std::make_shared<Runtime::VirtualClock>();
    std::shared_ptr<VideoClipProvider> Provider = std::make_shared<VideoClipProvider>(true);
    Result NextResult = Result::Closed;
    int PagesShown = 0;
    std::vector<std::int32_t> Credited;
    std::vector<std::int32_t> PopupAmounts;
    std::vector<std::string> Log;
    std::vector<std::function<void()>> Posted;
    std::shared_ptr<FakePopup> LastPopup;
};

} // namespace

TEST_F(GameVideoAdManagerTest, TwoClipsBeforeTheScreenReturnsGiveOnePopupWithTheSum)
{
    GameVideoAdManager manager(Provider, MakeServices());
    // Each watched clip is credited 3, and the reward stays pending until TriggerPendingRewards
    // shows it.
    WatchClip(manager, Caller::CardboardControl);
    WatchClip(manager, Caller::CardboardControl);
    EXPECT_EQ(Credited, (std::vector<std::int32_t>{3, 3}));

    // Returns false for this caller. The single pop-up shows the sum of both clips, 3 + 3 = 6.
    EXPECT_FALSE(QCoro::waitFor(manager.TriggerPendingRewards()));
    EXPECT_EQ(PopupAmounts, std::vector<std::int32_t>{6});
    EXPECT_EQ(manager.PendingAmount(), 0);
    // The first trigger zeroed the pending amount, so the second one creates no pop-up.
    EXPECT_FALSE(QCoro::waitFor(manager.TriggerPendingRewards()));   // shown once
    EXPECT_EQ(PopupAmounts.size(), 1u);
    // A Closed result queues no follow-up clip.
    EXPECT_TRUE(Posted.empty());
}

TEST_F(GameVideoAdManagerTest, UnwatchedClipCreditsNothing)
{
    GameVideoAdManager manager(Provider, MakeServices());
    MakeClipReady();
    manager.StartShowingVideoClip(Caller::CardboardControl);
    // Passing false reports the clip as not watched, so nothing is credited.
    Provider->TestModeCallback(false);
    EXPECT_TRUE(Credited.empty());
    EXPECT_FALSE(QCoro::waitFor(manager.TriggerPendingRewards()));
    EXPECT_TRUE(PopupAmounts.empty());
}

TEST_F(GameVideoAdManagerTest, PurchaseControlCaller_PopupOverTheReopenedPanel_WatchAnotherWithTheSameCaller)
{
    GameVideoAdManager manager(Provider, MakeServices());
    WatchClip(manager, Caller::PurchaseControl);
    // Set after the first clip, so the pop-up created by the trigger returns ButtonPressed.
    NextResult = Result::ButtonPressed;
    // A second clip is ready before the pop-up appears, which is why the spinner is expected to be
    // hidden.
    MakeClipReady();

    EXPECT_TRUE(QCoro::waitFor(manager.TriggerPendingRewards()));
    // Playback is prevented while the purchase panel opens and allowed again after it loads,
    // tagged with the caller's name.
    EXPECT_EQ(Log, (std::vector<std::string>{"prevent PurchaseControl", "purchase shown", "allow PurchaseControl"}));
    EXPECT_EQ(PopupAmounts, std::vector<std::int32_t>{3});
    EXPECT_TRUE(LastPopup->SpinnerHidden);   // a clip was already available

    ASSERT_EQ(Posted.size(), 1u);
    const int before = PagesShown;
    // Running the queued action shows the next clip, so one more page is shown and the ready clip
    // is used up.
    Posted.front()();   // the queued restart
    EXPECT_EQ(PagesShown, before + 1);
    EXPECT_FALSE(Provider->IsVideoClipAvailable());
    EXPECT_EQ(manager.LastCallerId(), Caller::PurchaseControl);
}

TEST_F(GameVideoAdManagerTest, NoCallerKeepsThePendingReward)
{
    GameVideoAdManager manager(Provider, MakeServices());
    MakeClipReady();
    // Started on the provider itself, so the manager has no caller and the credit of 3 stays
    // pending through the trigger.
    Provider->StartShowingVideoClip();   // a clip started without a game control
    Provider->TestModeCallback(true);
    EXPECT_EQ(manager.PendingAmount(), 3);
    EXPECT_FALSE(QCoro::waitFor(manager.TriggerPendingRewards()));
    EXPECT_EQ(manager.PendingAmount(), 3);
    EXPECT_TRUE(PopupAmounts.empty());
}

TEST_F(GameVideoAdManagerTest, SpinnerStaysWhileNoClipIsReady)
{
    GameVideoAdManager::Services services = MakeServices();
    std::shared_ptr<FakePopup> popup;
    // Checks, at the moment the pop-up is created, that no clip is ready.
    services.CreateRewardPopup = [&](std::int32_t, std::string_view) {
        popup = std::make_shared<FakePopup>(Result::Closed);
        EXPECT_FALSE(Provider->IsVideoClipAvailable());
        return popup;
    };
    GameVideoAdManager manager(Provider, services);
    WatchClip(manager, Caller::CardboardControl);
    QCoro::waitFor(manager.TriggerPendingRewards());
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->SpinnerHidden);   // no clip ready: the spinner stays
}

// Holds a coroutine until the test resumes it: the purchase panel staying open.
struct OpenPanel {
    std::vector<std::coroutine_handle<>>* Waiting;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const { Waiting->push_back(handle); }
    void await_resume() const noexcept {}
};

TEST_F(GameVideoAdManagerTest, ScreenShownAgainWhileThePanelLoadsOpensNoSecondPanel)
{
    GameVideoAdManager::Services services = MakeServices();
    std::vector<std::function<void()>> loads;
    std::vector<std::coroutine_handle<>> open;
    // The panel reports loading only when the test calls `loaded`, and stays suspended until its
    // handle is resumed.
    services.ShowPurchaseControl = [&](std::function<void()> loaded) -> QCoro::Task<void> {
        Log.push_back("purchase shown");
        loads.push_back(std::move(loaded));   // the panel has not loaded yet
        co_await OpenPanel{&open};
    };
    GameVideoAdManager manager(Provider, services);
    WatchClip(manager, Caller::PurchaseControl);

    auto first = manager.TriggerPendingRewards();
    // Triggered while the first trigger is still waiting for its panel: it opens no second panel,
    // returns false and adds no empty pop-up.
    auto second = manager.TriggerPendingRewards();
    for (const auto& loaded : loads)
        loaded();
    for (const auto handle : open)
        handle.resume();   // the panels close
    QCoro::waitFor(std::move(first));
    EXPECT_FALSE(QCoro::waitFor(std::move(second)));
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "purchase shown"), 1);
    EXPECT_EQ(PopupAmounts, std::vector<std::int32_t>{3});   // no second pop-up with nothing in it
}

TEST_F(GameVideoAdManagerTest, PanelThatNeverLoadsKeepsTheRewardPending)
{
    GameVideoAdManager::Services services = MakeServices();
    // Never calls `loaded`, so the trigger returns false and the 3 stays pending.
    services.ShowPurchaseControl = [](std::function<void()>) -> QCoro::Task<void> { co_return; };
    GameVideoAdManager manager(Provider, services);
    WatchClip(manager, Caller::PurchaseControl);
    EXPECT_FALSE(QCoro::waitFor(manager.TriggerPendingRewards()));
    EXPECT_EQ(manager.PendingAmount(), 3);
    EXPECT_TRUE(PopupAmounts.empty());
}
