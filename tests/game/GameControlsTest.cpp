// The game controls under real input and virtual time: the purchase control opens once
// however many requests arrive together and finishes once however often close is
// pressed; the food tray opens only with food, offers more without, and lets go of the
// window when it goes; the cardboard sign keeps its schedule.

#include "AppTestFixture.h"

#include "game/XAML/CardboardControl.h"
#include "game/XAML/FoodTrayControl.h"
#include "game/XAML/PurchaseControl.h"
#include "Parlora/Veltrix/UI/ImageButton.h"
#include "engine/Utils/TimeUtils.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/WinRTDeviceManager.h"
#include "runtime/tasks/OneShot.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Grid.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Window.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace AppTests {

using namespace std::chrono_literals;
using Veltrix::Mimblet::XAML::CardboardControl;
using Veltrix::Mimblet::XAML::FoodTrayControl;
using Veltrix::Mimblet::XAML::PurchaseControl;

// ---- purchase control ------------------------------------------------------------------

class PurchaseControlTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        PurchaseControl::SetPresenter([this](std::shared_ptr<PurchaseControl>) -> QCoro::Task<> {
            ++Shown;
            co_await Closed;
        });
    }
    void TearDown() override
    {
        Closed.TrySetResult();
        QCoreApplication::processEvents();
        PurchaseControl::SetPresenter(nullptr);
        AppTest::TearDown();
    }

    int Shown = 0;
    Runtime::OneShot<> Closed;
};

TEST_F(PurchaseControlTest, RequestsTogetherOpenItOnceAndAfterItClosedItOpensAgain)
{
    // Two requests from the UI thread and two from other threads (an animation's start
    // on the engine tick) while the first opening is under way.
    PurchaseControl::ShowAfterChildModeCheck();
    std::vector<std::thread> others;
    for (int i = 0; i < 2; ++i)
        others.emplace_back([] { PurchaseControl::ShowAfterChildModeCheck(); });
    for (auto& t : others)
        t.join();
    PurchaseControl::ShowAfterChildModeCheck();
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown, 1);
    EXPECT_TRUE(PurchaseControl::OpeningInProgress());

    Closed.TrySetResult();
    QCoreApplication::processEvents();
    EXPECT_FALSE(PurchaseControl::OpeningInProgress());
    Closed = Runtime::OneShot<>();
    PurchaseControl::ShowAfterChildModeCheck();
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown, 2);
}

TEST_F(PurchaseControlTest, CloseButtonPressedTwiceFinishesOnce)
{
    auto control = std::make_shared<PurchaseControl>();
    int finished = 0;
    control->Finished.connect([&] { ++finished; });
    Show(control);
    Click(control->CloseButton(), {24, 24});
    Click(control->CloseButton(), {24, 24});
    EXPECT_EQ(finished, 1);
    // Finished closes the popup, which hides the control: that clears the process-wide
    // guard, which would otherwise ignore the next control's close button.
    Runtime::Forget(control->HideAsync());
    Advance(200ms);
}

TEST_F(PurchaseControlTest, ShelfInATallWindowAndRibbonInAWideOne)
{
    auto control = std::make_shared<PurchaseControl>(true);
    Show(control);
    Runtime::Forget(control->ShowAsync());
    Advance(200ms);
    auto* header = control->GetElement<QQuickItem>("headerBackgroundElement");
    for (const auto& [width, height, row, name] : {std::tuple{360, 640, 0, "purchase_phone"}, {1280, 800, 1, "purchase_desktop"}}) {
        Resize(width, height);
        EXPECT_EQ(Runtime::Xaml::Grid::GetRow(header), row) << name;
        SaveScreenshot(name);
    }
}

// A narrow window keeps the whole offer, and the title's line stands in the middle of the
// header picture (a box taller than the line drew it at the box's top, on the edge).
TEST_F(PurchaseControlTest, NarrowWindowKeepsTheOfferAndTheTitleOnTheHeader)
{
    auto control = std::make_shared<PurchaseControl>(true);
    Show(control);
    Runtime::Forget(control->ShowAsync());
    Advance(200ms);
    Resize(360, 640);
    UpdateLayout();
    const auto scene = [&](const char* name) {
        const auto* item = control->GetElement<QQuickItem>(name);
        return item->mapRectToScene(item->boundingRect());
    };
    const QRectF offer = scene("WatchVideoElement");
    EXPECT_GE(offer.left(), 0);
    EXPECT_LE(offer.right(), 360);
    const auto* title = control->GetElement<QQuickItem>("menuTitleElement");
    const double line = scene("menuTitleElement").top() + std::min(title->height(), title->implicitHeight()) / 2;
    EXPECT_NEAR(line, scene("headerBackgroundElement").center().y(), 10);
}

// With no clip to offer the control never opens empty: one line says so, inside the
// window at every shape the app allows.
TEST_F(PurchaseControlTest, NothingToOffer_OneLineInsteadOfAnEmptyPanel)
{
    auto control = std::make_shared<PurchaseControl>(false);
    Show(control);
    Runtime::Forget(control->ShowAsync());
    Advance(200ms);
    const auto* line = control->GetElement<QQuickItem>("NothingToOfferElement");
    const auto* offer = control->GetElement<QQuickItem>("WatchVideoElement");
    for (const auto& [width, height] : {std::pair{310, 500}, {480, 720}, {1280, 800}, {2560, 1080}}) {
        const std::string name = "purchase_nothing_" + std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(name);
        Resize(width, height);
        UpdateLayout();
        EXPECT_FALSE(offer->isVisible());
        ASSERT_TRUE(line->isVisible());
        EXPECT_FALSE(line->property("text").toString().isEmpty());
        const QRectF box = line->mapRectToScene(line->boundingRect());
        EXPECT_GE(box.left(), 0);
        EXPECT_LE(box.right(), width);
        EXPECT_LE(box.bottom(), height);
        SaveScreenshot(name);
    }
}

// ---- food tray ---------------------------------------------------------------------------

class FoodTrayTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        FoodTrayControl::SetOutOfFoodHandler([this]() -> QCoro::Task<> {
            ++OutOfFood;
            co_return;
        });
    }
    void TearDown() override
    {
        FoodTrayControl::SetOutOfFoodHandler(nullptr);
        AppTest::TearDown();
    }
    int OutOfFood = 0;
};

TEST_F(FoodTrayTest, WithoutFoodThePressKeepsTheTrayShutAndTheReleaseOffersMore)
{
    auto tray = std::make_shared<FoodTrayControl>();
    Show(tray);
    Click(tray->Button(), {32, 32});
    EXPECT_FALSE(tray->TrayOpen());
    EXPECT_EQ(OutOfFood, 1);

    tray->SetFoodAmount(3);
    Click(tray->Button(), {32, 32});
    EXPECT_TRUE(tray->TrayOpen());
    EXPECT_EQ(OutOfFood, 1);
    Click(tray->Button(), {32, 32});
    EXPECT_FALSE(tray->TrayOpen());
}

// The back key (Esc on the desktop) closes the open tray as the food button does, and is
// then the page's again; over a pop-up it is the pop-up's and leaves the tray open.
TEST_F(FoodTrayTest, BackKeyClosesTheOpenTrayOnlyWhenNothingLiesOverThePage)
{
    using Veltrix::Navigation::NavigationManager;
    NavigationManager::Reset();
    auto tray = std::make_shared<FoodTrayControl>();
    Show(tray);
    tray->SetFoodAmount(3);
    Click(tray->Button(), {32, 32});
    ASSERT_TRUE(tray->TrayOpen());
    bool cancelled = false;
    boost::signals2::scoped_connection after =
        NavigationManager::BackPressed.connect([&](bool& cancel) { cancelled = cancel; });
    NavigationManager::HandleBackKey();
    EXPECT_FALSE(tray->TrayOpen());
    EXPECT_TRUE(cancelled) << "the key that closed the tray went on to the page";
    NavigationManager::HandleBackKey();
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(tray->TrayOpen());

    Click(tray->Button(), {32, 32});
    auto page = std::make_shared<Runtime::Xaml::Grid>();
    NavigationManager::RegisterPage<Runtime::Xaml::Grid>(page.get(), page.get());
    NavigationManager::ShowAsModal(std::make_shared<QQuickItem>());
    NavigationManager::HandleBackKey();
    EXPECT_TRUE(tray->TrayOpen());
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr) << "the key closed the pop-up";
    NavigationManager::Reset();
}

// A device whose network is up or down as the test says.
class NetworkDevice : public Veltrix::WinUtils::WinRTDeviceManager {
public:
    bool online = false;
    bool IsNetworkAvaliable() override { return online; }
};

// The empty bowl's release opens the food offer whether the network is there or not:
// offline it used to open a notice with no text in it.
TEST_F(PurchaseControlTest, EmptyBowl_OpensTheOfferOnlineAndOffline)
{
    const auto device = std::make_shared<NetworkDevice>();
    Veltrix::WinUtils::DeviceManager::SetCurrent(device);
    auto tray = std::make_shared<FoodTrayControl>();
    Show(tray);
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        device->online = online;
        const int before = Shown;
        Click(tray->Button(), {32, 32});
        QCoreApplication::processEvents();
        EXPECT_EQ(Shown, before + 1);
        Closed.TrySetResult();
        QCoreApplication::processEvents();
        Closed = Runtime::OneShot<>();
    }
    Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
}

TEST_F(FoodTrayTest, FollowsTheScenesShapeAndLetsGoOfTheWindowWhenItGoes)
{
    const auto before = AppWindow().SizeChanged.num_slots();
    {
        auto tray = std::make_shared<FoodTrayControl>();
        Show(tray);
        Resize(400, 700);
        EXPECT_FALSE(tray->DesktopLayout());
        // A wide window still shows the portrait scene: the tray stays upright.
        Resize(900, 600);
        EXPECT_FALSE(tray->DesktopLayout());
        Veltrix::Core::AppConfiguration::SetUseLandscapeLayout(true);
        Resize(901, 600);
        EXPECT_TRUE(tray->DesktopLayout());
        Veltrix::Core::AppConfiguration::SetUseLandscapeLayout(false);
        EXPECT_GT(AppWindow().SizeChanged.num_slots(), before);
        Runtime::Xaml::Element::RemoveFromParent(tray.get());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    EXPECT_EQ(AppWindow().SizeChanged.num_slots(), before);
    Resize(500, 800);   // reaches no tray
}

// ---- cardboard sign ------------------------------------------------------------------------

class CardboardTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CardboardControl::SetServices({[this] { return ClipAvailable; }, [] { return true; }, [this] { return Session; },
                                       [this] { ++ClipsStarted; }});
        Sign = std::make_shared<CardboardControl>();
        Show(Sign);
    }
    void TearDown() override
    {
        Sign.reset();
        CardboardControl::SetServices({});
        AppTest::TearDown();
    }
    static std::int64_t Now() { return Veltrix::Core::Utils::TimeUtils::CurrentTimeMillis(); }
    void Idle()
    {
        CardboardControl::OnAnimationStarted();
        CardboardControl::OnIdleAnimationFinished();
    }
    // Runs the slide-in and wiggles to their end.
    void PlayThrough() { Advance(3s); }

    bool ClipAvailable = true;
    std::int32_t Session = 3;
    int ClipsStarted = 0;
    std::shared_ptr<CardboardControl> Sign;
};

TEST_F(CardboardTest, ShowsFirstAfterThirtySecondsOfIdleAndNotInEarlySessions)
{
    Idle();
    EXPECT_FALSE(Sign->IsShown());
    Advance(29s);
    Idle();
    EXPECT_FALSE(Sign->IsShown());

    Advance(2s);
    Session = 2;
    Idle();
    EXPECT_FALSE(Sign->IsShown()) << "second session";
    ClipAvailable = false;
    Session = 3;
    Idle();
    EXPECT_FALSE(Sign->IsShown()) << "no clip";
    ClipAvailable = true;
    Idle();
    EXPECT_TRUE(Sign->IsShown());

    // A game animation starting hides it at once.
    CardboardControl::OnAnimationStarted();
    EXPECT_FALSE(Sign->IsShown());
}

TEST_F(CardboardTest, UntappedShowingWaitsFortyFiveSecondsAfterItHid)
{
    Advance(31s);
    Idle();
    ASSERT_TRUE(Sign->IsShown());
    PlayThrough();
    EXPECT_FALSE(Sign->IsShown());
    EXPECT_FALSE(Sign->AnimationInProgress());
    // It hid during the play-through: 45 s from then.
    const std::int64_t next = Sign->NextDisplayTime();
    EXPECT_GT(next, Now() + 42000);
    EXPECT_LE(next, Now() + 45000);
    Advance(std::chrono::milliseconds(next - Now()));
    Idle();
    EXPECT_FALSE(Sign->IsShown()) << "due only after the time";
    Advance(1ms);
    Idle();
    EXPECT_TRUE(Sign->IsShown());
}

TEST_F(CardboardTest, TapStartsAClipAndTheNextIdleCheckWaitsTheTimeout)
{
    Advance(31s);
    Idle();
    ASSERT_TRUE(Sign->IsShown());
    Advance(600ms);   // slid in
    Click(Sign.get(), {40, 60});
    EXPECT_FALSE(Sign->IsShown());
    EXPECT_EQ(ClipsStarted, 1);
    EXPECT_EQ(Sign->NextDisplayTime(), 0);

    Idle();
    EXPECT_EQ(Sign->NextDisplayTime(), Now() + 20000);
    EXPECT_FALSE(Sign->IsShown());
    // The hungry animation makes it due at once.
    CardboardControl::OnHungryAnimationFinished();
    EXPECT_TRUE(Sign->IsShown());
}

TEST_F(CardboardTest, ServerSettingsAreSecondsClampedToASafeRange)
{
    struct Case {
        nlohmann::json grid;
        bool disabled;
        std::int64_t timeout, noClick, minSession;
    };
    const Case cases[] = {
        {nlohmann::json::object(), false, 20, 45, 3},
        {{{"ext.fHC.d", true}, {"ext.fHC.t", 5}, {"ext.fHC.nCT", 60}, {"ext.fHC.mS", 1}}, true, 5, 60, 1},
        {{{"ext.fHC.t", -30}, {"ext.fHC.nCT", "x"}}, false, 0, 45, 3},
        {{{"ext.fHC.t", 1e30}}, false, std::numeric_limits<std::int64_t>::max() / 4000, 45, 3},
    };
    for (const auto& c : cases) {
        CardboardControl sign;
        sign.GridDataAvailable(&c.grid);
        EXPECT_EQ(sign.Disabled(), c.disabled) << c.grid.dump();
        EXPECT_EQ(sign.Timeout(), c.timeout) << c.grid.dump();
        EXPECT_EQ(sign.NoClickTimeout(), c.noClick) << c.grid.dump();
        EXPECT_EQ(sign.MinSession(), c.minSession) << c.grid.dump();
    }
    // A huge time-out still schedules without overflowing.
    CardboardControl sign;
    const nlohmann::json huge = {{"ext.fHC.t", 1e30}};
    sign.GridDataAvailable(&huge);
    sign.CheckTimeouts();
    Sign.reset();
}

} // namespace AppTests
