// The clip reward as the app shows it: the real reward pop-up over the real food panel,
// reopened after clips started from the panel, and the watch-another button.

#include "AppTestFixture.h"

#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/PopupCurrencyAwarded.h"
#include "ads/VideoClipProvider.h"
#include "game/Ads/ClipRewardPopup.h"
#include "game/Ads/GameVideoAdManager.h"
#include "game/MainPage.h"
#include "game/XAML/PurchaseControl.h"
#include "platform/Navigation/Frame.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/TextBlock.h"

#include <gtest/gtest.h>

#include <optional>

namespace AppTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::Core::VideoClipProvider;
using Veltrix::Mimblet::Ads::ClipRewardPopup;
using Veltrix::Mimblet::Ads::GameVideoAdManager;
using Veltrix::Mimblet::XAML::PurchaseControl;
using Veltrix::Navigation::NavigationManager;
using Veltrix::XAML::PopupCurrencyAwarded;
using Caller = GameVideoAdManager::Caller;

// The game's page stand-in: its own root panel for modal views.
class HostPage : public Runtime::Xaml::Grid {
public:
    // Registers the page as both page and modal root, so pop-ups and the food panel are placed
    // inside it, where FindPanel searches from the frame.
    HostPage()
    {
        SetBackground(QColor(120, 170, 210));
        NavigationManager::RegisterPage(this, this);
    }
};

class ClipRewardPopupTest : public AppTest {
protected:
    // AppTest::SetUp comes first for the private data folder; navigation is reset so no page from
    // an earlier test stays registered, and pending UI actions run so HostPage exists before the
    // test starts.
    void SetUp() override
    {
        AppTest::SetUp();
        NavigationManager::Reset();
        Veltrix::Mimblet::MainPage::ApplyTheme();
        Show(m_frame);
        m_frame->Navigate(Veltrix::Navigation::PageType::Of<HostPage>());
        Runtime::RunPendingUiActions();
        // Counts each clip the provider starts; the tests compare this with the number of clips
        // watched or restarted.
        Provider->SetShowPageHandler([this](auto, auto) { ++PagesShown; });
        Provider->Init(true);
    }
    void TearDown() override
    {
        // Navigation and theme values are cleared before AppTest removes the data folder.
        NavigationManager::Reset();
        Veltrix::UI::Themes::UITheme::Values() = {};
        AppTest::TearDown();
    }

    GameVideoAdManager::Services Services()
    {
        // The reward offer is fulfilled at once; the pop-up and panel factories stay null because
        // the tests call ClipRewardPopup::Install, and playback holds are logged so their pairing
        // can be checked.
        return {
            .RewardOffer = [](std::int32_t, std::function<void()> fulfilled) { fulfilled(); },
            .CreateRewardPopup = nullptr,
            .ShowPurchaseControl = nullptr,
            .PreventGamePlayback = [this](const std::string& reason) { Log.push_back("prevent " + reason); },
            .AllowGamePlayback = [this](const std::string& reason) { Log.push_back("allow " + reason); },
            .Post = [](std::function<void()> action) { Runtime::PostToUiThread(std::move(action)); },
        };
    }

    // Runs queued actions both before and after advancing the clock, so work posted by timers that
    // fire during the advance also runs.
    void Settle(std::chrono::milliseconds by)
    {
        Runtime::RunPendingUiActions();
        Advance(by);
        Runtime::RunPendingUiActions();
    }

    // The simulated clip becomes ready (3 s after a start) and is watched to the end.
    void WatchClip(GameVideoAdManager& manager, Caller caller)
    {
        Provider->StartLoadingVideoClip();
        Settle(3000ms);
        manager.StartShowingVideoClip(caller);
        // Reporting the clip as watched to the end adds its reward to the manager's pending
        // amount.
        Provider->TestModeCallback(true);
    }

    // Null when no pop-up is open or the root pop-up is of another type.
    static PopupCurrencyAwarded* RewardPopup() { return dynamic_cast<PopupCurrencyAwarded*>(NavigationManager::RootPopup()); }
    // The food panel among the page's modal views.
    PurchaseControl* Panel() const { return FindPanel(m_frame.get()); }
    // Depth-first search; returns the first PurchaseControl found, or null when the tree holds
    // none.
    static PurchaseControl* FindPanel(QQuickItem* item)
    {
        if (auto* panel = qobject_cast<PurchaseControl*>(item))
            return panel;
        for (auto* child : item->childItems())
            if (auto* panel = FindPanel(child))
                return panel;
        return nullptr;
    }

    std::shared_ptr<VideoClipProvider> Provider = std::make_shared<VideoClipProvider>(true);
    int PagesShown = 0;
    std::vector<std::string> Log;

private:
    std::shared_ptr<Veltrix::Navigation::Frame> m_frame = std::make_shared<Veltrix::Navigation::Frame>();
};

// A reward with no clip behind it (the first-install pack) shows food, not the play icon
// of a clip that the pop-up could not play; a clip's reward keeps its play icon.
TEST_F(ClipRewardPopupTest, FreeFoodPopup_ShowsFoodAndNoPlayIcon)
{
    const auto picture = [](PopupCurrencyAwarded& popup) {
        return popup.GetElement<QQuickItem>("PackImage")->property("source").toString().toStdString();
    };
    // Forget runs the coroutine without awaiting it; Settle then lets the pop-up appear.
    Runtime::Forget([]() -> QCoro::Task<> { co_await PopupCurrencyAwarded::Show(10, true, "", 0); }());
    Settle(300ms);
    auto* popup = RewardPopup();
    ASSERT_TRUE(popup);
    EXPECT_NE(picture(*popup).find("food_reward.png"), std::string::npos) << picture(*popup);
    EXPECT_FALSE(popup->GetElement<QQuickItem>("WatchAnother")->isVisible());
    SaveScreenshot("reward_popup_free_food");
    // Tapping the background closes the free pop-up before the clip pop-up is built.
    popup->TapBackgroundGrid();
    Settle(300ms);

    const auto clip = ClipRewardPopup::Create(5, GameVideoAdManager::CLIP_REWARD_ICON);
    ASSERT_TRUE(clip);
    const auto& clipPopup = dynamic_cast<ClipRewardPopup&>(*clip).Popup();
    ASSERT_TRUE(clipPopup);
    EXPECT_NE(picture(*clipPopup).find("watchanother.png"), std::string::npos) << picture(*clipPopup);
}

TEST_F(ClipRewardPopupTest, ClipsFromTheFoodPanel_TheSumOverTheReopenedPanel_SpinnerUntilReady_WatchAnotherRestartsThere)
{
    GameVideoAdManager manager(Provider, Services());
    ClipRewardPopup::Install(manager);
    WatchClip(manager, Caller::PurchaseControl);
    WatchClip(manager, Caller::PurchaseControl);
    // Two watched clips leave twice the debug amount pending, shown as one sum over the panel.
    ASSERT_EQ(manager.PendingAmount(), 2 * VideoClipProvider::DebugClipAmount);

    // Stays empty until TriggerPendingRewards finishes; true means another clip was asked for.
    std::optional<bool> another;
    Runtime::Forget([](GameVideoAdManager& m, std::optional<bool>& out) -> QCoro::Task<> {
        out = co_await m.TriggerPendingRewards();
    }(manager, another));
    Settle(400ms);
    // The panel reopens because the clips came from it, and it loads on this layout pass.
    UpdateLayout();   // the panel loads
    Settle(400ms);
    auto* popup = RewardPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->ForceVideoButton());
    EXPECT_TRUE(popup->GetElement<Runtime::Xaml::TextBlock>("RewardAmount")->Text().contains(QStringLiteral("+6")));
    auto* button = popup->GetElement<QQuickItem>("WatchAnother");
    EXPECT_EQ(Element::GetVisibility(button), Visibility::Collapsed) << "no clip ready yet: the spinner shows";
    SaveScreenshot("clip_reward_spinner");

    // The simulated clip loads in 3 s, after which the button replaces the spinner.
    Settle(3000ms);   // the next clip is ready
    UpdateLayout();
    EXPECT_EQ(Element::GetVisibility(button), Visibility::Visible);
    EXPECT_EQ(Element::GetVisibility(popup->GetElement<QQuickItem>("LoadingIndicatorViewbox")), Visibility::Collapsed);
    SaveScreenshot("clip_reward_button");

    Click(button, {button->width() / 2, button->height() / 2});
    Settle(400ms);
    EXPECT_EQ(RewardPopup(), nullptr);
    // Two watched clips plus the one restarted from the button make three pages shown.
    EXPECT_EQ(PagesShown, 3) << "the next clip started";
    EXPECT_EQ(manager.LastCallerId(), Caller::PurchaseControl);
    // The trigger finishes only when the reopened panel closes.
    EXPECT_FALSE(another) << "the panel stays until it closes";

    auto* close = Panel()->CloseButton();
    Click(close, {close->width() / 2, close->height() / 2});
    Settle(400ms);
    ASSERT_TRUE(another);
    EXPECT_TRUE(*another);
    EXPECT_EQ(Panel(), nullptr);
    // Playback is held once for the panel's caller and released once when it closes.
    EXPECT_EQ(Log, (std::vector<std::string>{"prevent PurchaseControl", "allow PurchaseControl"}));
}

TEST_F(ClipRewardPopupTest, ClipFromTheSign_ClipAlreadyReady_ButtonAtOnce_ClosingStartsNothing)
{
    GameVideoAdManager manager(Provider, Services());
    ClipRewardPopup::Install(manager);
    // One clip from the sign is watched, then a second is loaded and ready before the rewards
    // show.
    WatchClip(manager, Caller::CardboardControl);
    Provider->StartLoadingVideoClip();
    Settle(3000ms);
    ASSERT_TRUE(manager.IsVideoClipAvailable());

    std::optional<bool> another;
    Runtime::Forget([](GameVideoAdManager& m, std::optional<bool>& out) -> QCoro::Task<> {
        out = co_await m.TriggerPendingRewards();
    }(manager, another));
    Settle(400ms);
    UpdateLayout();
    auto* popup = RewardPopup();
    ASSERT_NE(popup, nullptr);
    // A sign clip reopens no panel; the pop-up stands alone with the button visible at once.
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(Element::GetVisibility(popup->GetElement<QQuickItem>("WatchAnother")), Visibility::Visible);

    auto* close = popup->GetElement<QQuickItem>("CloseButton");
    Click(close, {close->width() / 2, close->height() / 2});
    Settle(400ms);
    ASSERT_TRUE(another);
    // Closing without pressing the button returns false, starts no clip and clears the pending
    // sum.
    EXPECT_FALSE(*another);
    EXPECT_EQ(PagesShown, 1);
    EXPECT_EQ(manager.PendingAmount(), 0);
}

} // namespace
} // namespace AppTests
