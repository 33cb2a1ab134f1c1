#include "engine/Gamelogic/StateManager.h"
#include "engine/TouchZones/ClickGesture.h"
#include "engine/TouchZones/DefaultTouchZoneListener.h"
#include "engine/TouchZones/TouchZone.h"
#include "engine/TouchZones/TouchZoneManager.h"
#include "engine/TouchZones/TrackGesture.h"
#include "platform/Parlora/ParloraSettings.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/ElementFactory.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/RenderTransform.h"
#include "tests/support/UiTestFixture.h"

#include <QColor>
#include <QCoreApplication>
#include <QTouchEvent>
#include <QQuickWindow>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

using namespace Veltrix::Core::TouchZones;
using Runtime::Xaml::Element;

namespace {

// The pointer input of the window through the scene element's pointer events: a 320 x 480
// scene shown at one and a half times its size in the window's top-left corner, one zone
// over all of it.
class TouchSurfaceTest : public TestSupport::UiTestFixture {
protected:
    static constexpr double Scale = 1.5;

    void SetUp() override
    {
        UiTestFixture::SetUp();
        scene = std::make_shared<Runtime::Xaml::Grid>();
        scene->SetBackground(Qt::transparent);
        scene->setSize({320, 480});
        Element::SetHorizontalAlignment(scene.get(), Element::Start);
        Element::SetVerticalAlignment(scene.get(), Element::Start);
        Runtime::Xaml::RenderTransform::SetScale(scene.get(), Scale, Scale);
        Show(scene);

        manager = std::make_unique<TouchZoneManager>(states, scene.get());
        manager->AddTouchZone(zone, {0, 0, 320, 480});
        manager->Listener()->StartDispatchingTouches();
        Runtime::RunPendingUiActions();
    }
    void TearDown() override
    {
        manager.reset();
        UiTestFixture::TearDown();
    }

    // QTest sends touch points in screen coordinates, and Qt's offscreen platform maps
    // them back as if the window's frame (2 pixels) were not there: aim that much short.
    QPoint At(QPoint window) { return window - (NativeWindow().position() - NativeWindow().framePosition()); }
    void Touch(int id, QEventPoint::State state, QPoint window)
    {
        auto sequence = QTest::touchEvent(&NativeWindow(), TouchScreen());
        if (state == QEventPoint::Pressed)
            sequence.press(id, At(window));
        else if (state == QEventPoint::Updated)
            sequence.move(id, At(window));
        else
            sequence.release(id, At(window));
    }

    // The zone follows the first touch, in zone (= scene) pixels.
    void Track()
    {
        auto track = std::make_shared<TrackGesture>();
        track->TrackStart.connect([this](int x, int y) { Log("start " + Text(x, y)); });
        track->Track.connect([this](int x, int y, TouchAction) {
            Log("track " + Text(x, y));
            return true;
        });
        track->TrackStop.connect([this] { Log("stop"); });
        zone->AddGesture(track);
    }
    void Click() { manager->AddClickZone(zone, [this] { Log("click"); }, [this] { Log("release"); }); }

    void Log(std::string entry) { seen.push_back(std::move(entry)); }
    static std::string Text(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

    std::shared_ptr<Runtime::Xaml::Grid> scene;
    Veltrix::Core::Gamelogic::StateManager states;
    std::shared_ptr<TouchZone> zone = std::make_shared<TouchZone>();
    std::unique_ptr<TouchZoneManager> manager;
    std::vector<std::string> seen;
};

} // namespace

TEST_F(TouchSurfaceTest, MouseBecomesTouchesInSceneCoordinatesTruncated)
{
    // Given the zone tracking the touch
    Track();

    // When the mouse presses, drags and releases in window pixels
    Press(nullptr, {152, 76});
    MoveTo(nullptr, {182, 76});
    Release(nullptr, {182, 76});

    // Then the zone sees scene pixels (window / 1.5, truncated)
    EXPECT_EQ(seen, (std::vector<std::string>{"start 101,50", "track 121,50", "stop"}));
}

TEST_F(TouchSurfaceTest, TouchScreenTapClicks)
{
    // Given a click zone
    Click();

    // When a finger taps and lifts at once
    Touch(7, QEventPoint::Pressed, {30, 30});
    Touch(7, QEventPoint::Released, {30, 30});

    // Then the zone clicks, and the click ends the touch
    EXPECT_EQ(seen, (std::vector<std::string>{"click", "release"}));
}

TEST_F(TouchSurfaceTest, FingerLeavingTheSceneEndsItsTouchOnce)
{
    // Given the zone tracking the touch
    Track();

    // When a finger goes down in the scene, slides out below it, moves on and lifts there
    Touch(3, QEventPoint::Pressed, {30, 30});
    Touch(3, QEventPoint::Updated, {30, 760});
    Touch(3, QEventPoint::Updated, {40, 780});
    Touch(3, QEventPoint::Released, {40, 780});

    // Then the exit is the touch's one end: the zone's chain is cancelled once
    EXPECT_EQ(seen, (std::vector<std::string>{"start 20,20", "stop"}));

    // And the freed slot serves the next finger
    seen.clear();
    Touch(4, QEventPoint::Pressed, {60, 60});
    EXPECT_EQ(seen, (std::vector<std::string>{"start 40,40"}));
    Touch(4, QEventPoint::Released, {60, 60});
}

TEST_F(TouchSurfaceTest, CancelledTouchEndsAndFreesItsSlot)
{
    // Given the zone tracking the touch, a finger down
    Track();
    Touch(5, QEventPoint::Pressed, {30, 30});

    // When the system cancels the touch, and another finger comes down
    QTouchEvent cancel(QEvent::TouchCancel, TouchScreen());
    QCoreApplication::sendEvent(&NativeWindow(), &cancel);
    Touch(6, QEventPoint::Pressed, {60, 60});

    // Then the cancel ended the first touch, and the second is tracked as the first slot's
    EXPECT_EQ(seen, (std::vector<std::string>{"start 20,20", "stop", "start 40,40"}));
    Touch(6, QEventPoint::Released, {60, 60});
}

TEST_F(TouchSurfaceTest, ButtonZoneThatHandlesThePressKeepsItFromTheZones)
{
    // Given a click zone and two buttons on the scene: one that only marks presses
    // handled, one that counts them and lets them on
    Click();
    const auto button = [this](double left) {
        auto item = Runtime::Xaml::ElementFactory::Create("Rectangle");
        item->setProperty("color", QColor(Qt::red));
        item->setSize({50, 50});
        Element::SetHorizontalAlignment(item.get(), Element::Start);
        Element::SetVerticalAlignment(item.get(), Element::Start);
        Element::SetMargin(item.get(), {left, 0, 0, 0});
        Element::AppendChild(scene.get(), item);
        return item.get();
    };
    auto* handling = button(0);
    auto* counting = button(100);
    int presses = 0;
    manager->AddButtonZone(handling, TouchZoneManager::HandleEventOnly, TouchZoneManager::NoAction,
                           TouchZoneManager::NoAction, false);
    manager->AddButtonZone(counting, [&] { ++presses; }, nullptr, nullptr, false);
    UpdateLayout();

    // When the mouse clicks the first button, then the second
    UiTestFixture::Click(nullptr, {30, 30});
    const auto afterHandling = seen;
    UiTestFixture::Click(nullptr, {180, 30});

    // Then the handled press never reached the zone (its release alone is no click); the
    // other one counted and clicked
    EXPECT_EQ(afterHandling, (std::vector<std::string>{"release"}));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"release", "click", "release"}));
}

TEST_F(TouchSurfaceTest, StoppedDispatchIgnoresThePointer)
{
    // Given a click zone, and dispatch stopped
    Click();
    manager->Listener()->StopDispatchingTouches();
    Runtime::RunPendingUiActions();

    // When the mouse clicks
    UiTestFixture::Click(nullptr, {60, 60});

    // Then the zones see nothing
    EXPECT_TRUE(seen.empty());
}

TEST_F(TouchSurfaceTest, DebugRectanglesShowTheZonesInDevelopmentBuildsOnly)
{
    // Given a second, disabled zone
    auto disabled = std::make_shared<TouchZone>();
    disabled->SetEnabled(false);
    manager->AddTouchZone(disabled, {10, 20, 30, 40});
    auto canvas = std::make_shared<QQuickItem>();
    Show(canvas);
    const auto before = canvas->childItems().size();

    // When a release build asks for the rectangles
    Veltrix::Parlora::ParloraSettings::SetBuildMode("Release");
    manager->SetDebugBackgroundToAllTouchZones(canvas.get(), true);
    const auto inRelease = canvas->childItems().size();

    // And a development build asks for them twice
    Veltrix::Parlora::ParloraSettings::SetBuildMode("Devel");
    manager->SetDebugBackgroundToAllTouchZones(canvas.get(), true);
    manager->SetDebugBackgroundToAllTouchZones(canvas.get(), true);
    const auto children = canvas->childItems();
    ASSERT_EQ(children.size(), before + 2);
    SaveScreenshot("touch-zones-debug");
    const auto* last = children.back();

    // Then only the development build shows them, once per zone, at the zone's bounds,
    // tinted, and letting presses through
    EXPECT_EQ(inRelease, before);
    EXPECT_EQ(QRectF(last->x(), last->y(), last->width(), last->height()), QRectF(10, 20, 30, 40));
    EXPECT_EQ(last->property("color").value<QColor>(), QColor(255, 0, 0, 21));
    EXPECT_EQ(children[children.size() - 2]->property("color").value<QColor>(), QColor(255, 255, 0, 48));
    EXPECT_FALSE(Element::IsHitTestVisible(last));

    // And hiding them removes them
    manager->SetDebugBackgroundToAllTouchZones(canvas.get(), false);
    EXPECT_EQ(canvas->childItems().size(), before);
    Veltrix::Parlora::ParloraSettings::SetBuildMode(std::nullopt);
}
