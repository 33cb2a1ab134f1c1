/*
 * Tests for pointer input routed through the XAML runtime: Pressed, Released, Tapped, Exited and
 * CaptureLost, OriginalSource hit testing, bubbling to ancestors until handled, hit-test
 * visibility, z-index, manipulations and touch pointer ids. Most tests place a 200 x 200
 * PressTarget at the window's top left with ShowTarget, let the fixture's EventLog record each
 * tracked control's events as "name.Event" and then drive presses, moves and clicks through the
 * fixture's helpers. Other tests connect handlers directly to an element's events and push raw Qt
 * mouse or touch events through the native window. The order of the recorded entries is what the
 * tests compare.
 */
#include "tests/xaml/XamlTestSupport.h"

#include "runtime/xaml/Canvas.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTest>
#include <gmock/gmock.h>

namespace XamlTests {
namespace {

using namespace Runtime::Xaml;
using ::testing::ElementsAre;

// Shares the target setup and one event log across the pointer tests.
class PointerTest : public XamlTest {
protected:
    // A 200 x 200 target at the window's top left.
    std::shared_ptr<PressTarget> ShowTarget()
    {
        auto target = std::make_shared<PressTarget>();
        target->setSize({200, 200});
        // Start alignment keeps the target at its 200 x 200 size instead of stretching it over the
        // window.
        Element::SetHorizontalAlignment(target.get(), Element::Start);
        Element::SetVerticalAlignment(target.get(), Element::Start);
        Show(target);
        return target;
    }

    // Filled by Track; holds the entries in the order raised and the last OriginalSource and
    // cumulative translation.
    EventLog m_log;
};

TEST_F(PointerTest, PressReleaseInside_RaisesPressedReleasedAndTapped)
{
    auto target = ShowTarget();
    m_log.Track(*target, "target");

    Press(target.get(), {50, 50});
    // The press lands on the picture, but since the picture does not take hits the deepest
    // hit-testable element is RootGrid.
    EXPECT_EQ(m_log.LastOriginalSource, target->FindName("RootGrid")) << "the picture is not hit-test visible";
    // A release a few pixels from the press still counts as a tap.
    Release(target.get(), {53, 52});

    EXPECT_THAT(m_log.Entries, ElementsAre("target.Pressed", "target.Released", "target.Tapped"));
}

TEST_F(PointerTest, PressThatLeaves_RaisesExitedAndNoRelease)
{
    auto target = ShowTarget();
    m_log.Track(*target, "target");

    Press(target.get(), {50, 50});
    // The first move stays inside the 200 wide target; the next ones leave it.
    MoveTo(target.get(), {120, 50});
    MoveTo(target.get(), {300, 50});
    MoveTo(target.get(), {350, 50});
    Release(target.get(), {350, 50});

    // Leaving while pressed raises Exited, and the release outside raises neither Released nor
    // Tapped.
    EXPECT_THAT(m_log.Entries, ElementsAre("target.Pressed", "target.Exited"));
}

TEST_F(PointerTest, OriginalSource_IsTheDeepestHitTestableElement)
{
    auto target = ShowTarget();
    m_log.Track(*target, "target");

    // (195, 5) is near the target's top right corner.
    Click(target.get(), {195, 5});

    EXPECT_EQ(m_log.LastOriginalSource, target->FindName("Badge"));
}

TEST_F(PointerTest, Events_BubbleToOuterControlsUntilHandled)
{
    auto outer = ShowTarget();
    auto inner = std::make_shared<PressTarget>();
    // A 50 margin all round puts the inner control over the middle of the outer one, so (100, 100)
    // hits it.
    Element::SetMargin(inner.get(), Thickness::Uniform(50));
    Element::AppendChild(outer->Content(), inner);
    UpdateLayout();
    m_log.Track(*outer, "outer");
    m_log.Track(*inner, "inner");

    Click(outer.get(), {100, 100});
    // Connected after the first click, so only the second click is handled at the inner control.
    inner->PointerPressed.connect([](Control*, PointerRoutedEventArgs& e) { e.SetHandled(true); });
    Click(outer.get(), {100, 100});

    EXPECT_THAT(m_log.Entries,
                ElementsAre("inner.Pressed", "outer.Pressed", "inner.Released", "outer.Released", "inner.Tapped",
                            "outer.Tapped",   // the second press stops at the inner control
                            "inner.Pressed", "inner.Released", "outer.Released", "inner.Tapped", "outer.Tapped"));
}

TEST_F(PointerTest, HitTestInvisibleControl_LetsPressesThrough)
{
    auto below = ShowTarget();
    // The second target shown lies over the first at the same place.
    auto above = ShowTarget();
    m_log.Track(*below, "below");
    m_log.Track(*above, "above");

    // Without hit-test visibility the top control is skipped and the one below takes the click.
    Element::SetHitTestVisible(above.get(), false);
    Click(below.get(), {50, 50});

    EXPECT_THAT(m_log.Entries, ElementsAre("below.Pressed", "below.Released", "below.Tapped"));
}

TEST_F(PointerTest, ZIndex_DecidesWhichControlIsPressed)
{
    auto below = ShowTarget();
    auto above = ShowTarget();
    m_log.Track(*below, "below");
    m_log.Track(*above, "above");

    // Raising the first target's z-index puts it above the later one, so the click reaches it.
    Canvas::SetZIndex(below.get(), 1);
    Click(below.get(), {50, 50});

    EXPECT_THAT(m_log.Entries, ElementsAre("below.Pressed", "below.Released", "below.Tapped"));
}

TEST_F(PointerTest, HorizontalManipulation_ReportsCumulativeTranslation)
{
    auto target = ShowTarget();
    // Only horizontal movement counts toward the manipulation.
    target->SetManipulationMode(ManipulationModes::TranslateX);
    m_log.Track(*target, "t");

    Press(target.get(), {10, 10});
    MoveTo(target.get(), {40, 30});
    MoveTo(target.get(), {60, 30});
    Release(target.get(), {60, 30});

    // One Delta for each of the two moves; Completed comes after Released.
    EXPECT_THAT(m_log.Entries, ElementsAre("t.Pressed", "t.Starting", "t.Started", "t.Delta", "t.Delta", "t.Released",
                                           "t.Completed"));
    // From x 10 to x 60 is 50; the 20 pixel vertical move is dropped.
    EXPECT_EQ(m_log.LastCumulative, QPointF(50, 0)) << "only the horizontal axis counts";
}

TEST_F(PointerTest, TapWithAManipulationMode_TapsBeforeCompleting)
{
    auto target = ShowTarget();
    target->SetManipulationMode(ManipulationModes::TranslateX);
    m_log.Track(*target, "t");

    Click(target.get(), {10, 10});

    // A click without moves raises Starting but not Started, and Tapped comes before Completed.
    EXPECT_THAT(m_log.Entries, ElementsAre("t.Pressed", "t.Starting", "t.Released", "t.Tapped", "t.Completed"));
}

// A parent that takes the mouse from its pressed child on the first move, as a scroll
// view does when a drag begins.
class GrabbingParent : public QQuickItem {
public:
    // Makes childMouseEventFilter see every mouse event meant for its children.
    GrabbingParent() { setFiltersChildMouseEvents(true); }

protected:
    bool childMouseEventFilter(QQuickItem*, QEvent* event) override
    {
        // Presses and releases pass through; only a move triggers the grab.
        if (event->type() != QEvent::MouseMove)
            return false;
        grabMouse();
        // Returning true also keeps the move from the child.
        return true;
    }
};

class PressAccepter : public QQuickItem {
public:
    // Without an accepted button the item would not be offered presses at all.
    PressAccepter() { setAcceptedMouseButtons(Qt::LeftButton); }

protected:
    // Leaving the event untouched keeps it accepted, so this item takes the press.
    void mousePressEvent(QMouseEvent*) override {}
};

TEST_F(PointerTest, GrabTakenOverByAQtItem_RaisesCaptureLostAndEndsThePress)
{
    auto parent = std::make_shared<GrabbingParent>();
    auto panel = std::make_shared<Grid>();
    auto accepter = std::make_shared<PressAccepter>();
    panel->SetBackground(Qt::gray);
    Show(parent);
    Element::AppendChild(parent.get(), panel);
    // Appended after the panel, so it lies over the panel at the same size.
    Element::AppendChild(parent.get(), accepter);
    panel->setSize({200, 200});
    accepter->setSize({200, 200});
    std::vector<std::string> seen;
    auto& events = Element::Events(panel.get());
    const auto record = [&seen](const char* name) {
        return [&seen, name](QQuickItem*, PointerRoutedEventArgs&) { seen.emplace_back(name); };
    };
    events.PointerPressed.connect(record("Pressed"));
    events.PointerCaptureLost.connect(record("CaptureLost"));
    events.PointerReleased.connect(record("Released"));
    events.Tapped.connect([&seen](QQuickItem*, TappedRoutedEventArgs&) { seen.emplace_back("Tapped"); });

    Press(panel.get(), {50, 50});
    // This one pixel move is what makes the parent grab the mouse.
    MoveTo(panel.get(), {51, 50});
    Release(panel.get(), {51, 50});

    // Losing the grab ends the press: no Released or Tapped follows.
    EXPECT_THAT(seen, ElementsAre("Pressed", "CaptureLost"));
}

// A close button that takes its own popup away: the handler removes the element whose
// event is being raised, and with it the last reference to it. The element's later
// handlers and its ancestors still see a live sender; the element goes once the event is
// over.
TEST_F(PointerTest, AnElementRemovedByItsOwnHandler_OutlivesTheEvent)
{
    auto host = std::make_shared<Grid>();
    Show(host);
    std::vector<std::string> seen;
    Element::Events(host.get()).PointerPressed.connect(
        [&seen](QQuickItem*, PointerRoutedEventArgs&) { seen.emplace_back("host.Pressed"); });

    auto panel = std::make_shared<Grid>();
    panel->SetBackground(Qt::gray);
    Element::AppendChild(host.get(), panel);
    auto& events = Element::Events(panel.get());
    events.PointerPressed.connect([&seen](QQuickItem* sender, PointerRoutedEventArgs&) {
        seen.emplace_back("panel.Pressed");
        // Removes the panel while its own Pressed event is still being raised.
        Element::RemoveFromParent(sender);
    });
    events.PointerPressed.connect([&seen](QQuickItem* sender, PointerRoutedEventArgs&) {
        // Reads the sender's name to show the sender is still alive for the later handler.
        seen.emplace_back("panel.Late " + sender->objectName().toStdString());
    });
    panel->setObjectName("alive");
    QPointer<QQuickItem> panelAlive = panel.get();
    panel.reset();   // the host panel is its only owner now
    UpdateLayout();
    Click(host.get(), {50, 50});
    // The panel's handlers all run, then the event bubbles on to the host.
    EXPECT_THAT(seen, ElementsAre("panel.Pressed", "panel.Late alive", "host.Pressed"));
    QCoreApplication::processEvents();
    // After the event loop runs, the QPointer is null, so the panel was freed only after the
    // event.
    EXPECT_FALSE(panelAlive) << "released once the event is over";

    seen.clear();
    auto target = std::make_shared<PressTarget>();
    target->setSize({200, 200});
    Element::SetHorizontalAlignment(target.get(), Element::Start);
    Element::SetVerticalAlignment(target.get(), Element::Start);
    Element::AppendChild(host.get(), target);
    target->Tapped.connect([&seen](Control* sender, TappedRoutedEventArgs&) {
        seen.emplace_back("target.Tapped");
        Element::RemoveFromParent(sender);
    });
    target->Tapped.connect([&seen](Control* sender, TappedRoutedEventArgs&) {
        seen.emplace_back("target.Late " + std::to_string(sender->width()).substr(0, 3));
    });
    QPointer<Control> alive = target.get();
    target.reset();
    UpdateLayout();
    Click(host.get(), {50, 50});
    // host.Pressed comes from the press; the target's Tapped handlers run on release, and the
    // later one still reads the 200 width.
    EXPECT_THAT(seen, ElementsAre("host.Pressed", "target.Tapped", "target.Late 200"));
    QCoreApplication::processEvents();
    // The tapped target is likewise freed once the event loop has run.
    EXPECT_FALSE(alive);
}

TEST_F(PointerTest, TouchPoints_KeepTheirIds)
{
    auto target = ShowTarget();
    std::vector<std::pair<std::string, std::uint32_t>> seen;
    const auto record = [&](const char* name) {
        return [&seen, name](Control*, PointerRoutedEventArgs& e) {
            // Every event raised by these touches must report a touch device.
            EXPECT_EQ(e.DeviceType(), PointerDeviceType::Touch);
            seen.emplace_back(name, e.PointerId());
        };
    };
    target->PointerPressed.connect(record("Pressed"));
    target->PointerReleased.connect(record("Released"));

    // Touch point 3 goes down at (20, 20).
    QTest::touchEvent(&NativeWindow(), TouchScreen()).press(3, {20, 20});
    // Point 3 stays put while point 7 goes down, so two points are down at once.
    QTest::touchEvent(&NativeWindow(), TouchScreen()).move(3, {20, 20}).press(7, {90, 90});
    // Point 3 lifts while point 7 is still down.
    QTest::touchEvent(&NativeWindow(), TouchScreen()).release(3, {20, 20}).move(7, {90, 90});
    QTest::touchEvent(&NativeWindow(), TouchScreen()).release(7, {90, 90});

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].first, "Pressed");
    EXPECT_EQ(seen[1].first, "Pressed");
    // Each touch point gets its own pointer id.
    EXPECT_NE(seen[0].second, seen[1].second);
    EXPECT_EQ(seen[2], std::make_pair(std::string("Released"), seen[0].second));
    // Each release carries the id of its own press.
    EXPECT_EQ(seen[3], std::make_pair(std::string("Released"), seen[1].second));
}

} // namespace
} // namespace XamlTests
