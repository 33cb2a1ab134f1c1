/*
 * Checks which element a press or tap lands on and which elements its route then reaches, for
 * layers stacked in the window's root panel. Layers adds named elements and records the names each
 * press and tap reaches, plus the press's original source. The Cases table gives each layout, the
 * point pressed and the expected results, and Run rebuilds each layout and replays it by mouse and
 * by touch. Further tests cover which items count as drawing, the pointer events one element
 * receives, and clipping.
 */
#include "tests/xaml/XamlTestSupport.h"

#include "runtime/xaml/BitmapItem.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/HitTest.h"
#include "runtime/xaml/Markup.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTest>
#include <gmock/gmock.h>

#include <functional>
#include <map>

namespace XamlTests {
namespace {

using namespace Runtime::Xaml;
using ::testing::ElementsAreArray;

// Layers stacked in the window's root panel, each element named, recording which of
// them a press and a tap reach and where they began.
class Layers {
public:
    // Keeps a reference to the root, which must outlive this object.
    explicit Layers(QQuickItem& root) : m_root(root) {}

    // Appends to the given parent, or to the root when none is given, and tracks the item. The
    // returned reference lets callers nest children under it.
    template <typename T>
    T& Add(const std::string& name, std::shared_ptr<T> item, QQuickItem* parent = nullptr)
    {
        Element::AppendChild(parent ? parent : &m_root, item);
        Track(name, *item);
        return *item;
    }

    // Each press overwrites Source, so it ends up holding the original source of the last press.
    // An element marks the event handled only when its name equals HandledBy, which ends the route
    // there. The case where the character handles its own press shows this, with a route of just
    // "character".
    void Track(const std::string& name, QQuickItem& item)
    {
        m_names[&item] = name;
        auto& events = Element::Events(&item);
        events.PointerPressed.connect([this, name](QQuickItem*, PointerRoutedEventArgs& e) {
            Pressed.push_back(name);
            Source = NameOf(e.OriginalSource());
            e.SetHandled(name == HandledBy);
        });
        events.Tapped.connect([this, name](QQuickItem*, TappedRoutedEventArgs& e) {
            Tapped.push_back(name);
            e.SetHandled(name == HandledBy);
        });
    }

    std::string NameOf(const QQuickItem* item) const
    {
        const auto it = m_names.find(item);
        return it == m_names.end() ? "(unnamed)" : it->second;
    }

    std::string HandledBy;
    std::vector<std::string> Pressed;
    std::vector<std::string> Tapped;
    // Stays "(none)" when no tracked element receives a press, as in the last case.
    std::string Source = "(none)";

private:
    QQuickItem& m_root;
    std::map<const QQuickItem*, std::string> m_names;
};

// A background makes a panel count as drawing, even a transparent one, so it can be hit; a panel
// without one lets presses through.
std::shared_ptr<Grid> FilledGrid(QColor background)
{
    auto grid = std::make_shared<Grid>();
    grid->SetBackground(background);
    return grid;
}

// The character: a canvas holding a drawn bitmap that fills the window.
void AddCharacter(Layers& layers)
{
    // A plain item draws nothing, so it is reached only as the parent on the bitmap's route.
    auto& canvas = layers.Add("canvas", std::make_shared<QQuickItem>());
    auto bitmap = std::make_shared<BitmapItem>();
    auto picture = std::make_shared<QImage>(8, 8, QImage::Format_ARGB32_Premultiplied);
    picture->fill(Qt::blue);
    bitmap->SetSource(picture);
    // The 8 x 8 picture is shown at 480 x 800, covering the points the cases press.
    bitmap->setSize({480, 800});
    layers.Add("character", bitmap, &canvas);
}

// Tracks both the control and its content grid: the grid is the original source, and the route
// goes from it to the control.
void AddControl(Layers& layers)
{
    auto& control = layers.Add("control", std::make_shared<PressTarget>());
    layers.Track("controlGrid", *control.Content());
}

// A layer of buttons over the whole window: a 60 x 60 button at its top left and
// nothing drawn elsewhere.
void AddButtonLayer(Layers& layers)
{
    auto& layer = layers.Add("buttons", std::make_shared<Grid>());
    auto button = FilledGrid(Qt::red);
    button->setSize({60, 60});
    Element::SetHorizontalAlignment(button.get(), Element::Start);
    Element::SetVerticalAlignment(button.get(), Element::Start);
    layers.Add("button", button, &layer);
}

// The same layer as a user control, which in XAML draws nothing of its own either.
void AddButtonLayerControl(Layers& layers)
{
    // The button comes from the control's own markup, found by its element name.
    auto& layer = layers.Add("layerControl", std::make_shared<UserControl>("Samples/ButtonLayer.qml"));
    layers.Track("layerButton", *layer.GetElement("Button"));
}

// One scenario: at is the pressed window point, handledBy names the element that stops the route
// (empty for none), and source is the expected original source.
struct LayerCase {
    const char* name;
    std::function<void(Layers&)> build;
    QPoint at;
    std::string handledBy;
    std::string source;
    std::vector<std::string> route;   // the elements the press and the tap reach
};

// Every case must give the same result by mouse and by touch.
const LayerCase Cases[] = {
    {"an empty layer over a control",
     [](Layers& l) { AddControl(l); l.Add("layer", std::make_shared<Grid>()); }, {100, 100}, "", "controlGrid",
     {"controlGrid", "control"}},
    {"a transparent button layer over the character, off the button",
     [](Layers& l) { AddCharacter(l); AddButtonLayer(l); }, {240, 400}, "", "character", {"character", "canvas"}},
    {"a transparent button layer over the character, on the button",
     [](Layers& l) { AddCharacter(l); AddButtonLayer(l); }, {30, 30}, "", "button", {"button", "buttons"}},
    {"a transparent user control over the character, off its button",
     [](Layers& l) { AddCharacter(l); AddButtonLayerControl(l); }, {240, 400}, "", "character", {"character", "canvas"}},
    {"a transparent user control over the character, on its button",
     [](Layers& l) { AddCharacter(l); AddButtonLayerControl(l); }, {30, 30}, "", "layerButton",
     {"layerButton", "layerControl"}},
    {"the character handling its own press",
     [](Layers& l) { AddCharacter(l); AddButtonLayer(l); }, {240, 400}, "character", "character", {"character"}},
    {"a hit-test-invisible image over a filled panel",
     [](Layers& l) {
         l.Add("panel", FilledGrid(Qt::darkGray));
         auto& overlay = l.Add("overlay", std::make_shared<BitmapItem>());
         overlay.SetSource(std::make_shared<QImage>(4, 4, QImage::Format_ARGB32_Premultiplied));
         // Though it lies on top and shows a picture, the overlay is skipped, so the panel below
         // is hit.
         Element::SetHitTestVisible(&overlay, false);
     },
     {100, 100}, "", "panel", {"panel"}},
    {"a transparent filled panel over a control",
     [](Layers& l) { AddControl(l); l.Add("veil", FilledGrid(Qt::transparent)); }, {100, 100}, "", "veil", {"veil"}},
    {"a collapsed filled panel over a control",
     [](Layers& l) {
         AddControl(l);
         // A collapsed panel is not hit, so presses reach the control underneath.
         Element::SetVisibility(&l.Add("hidden", FilledGrid(Qt::black)), Visibility::Collapsed);
     },
     {100, 100}, "", "controlGrid", {"controlGrid", "control"}},
    {"nothing drawn under the pointer", [](Layers& l) { l.Add("layer", std::make_shared<Grid>()); }, {100, 100}, "",
     "(none)", {}},
};

class HitTestTest : public XamlTest {
protected:
    // Clears the root and starts a fresh Layers so records from earlier cases cannot carry over.
    // Layout is updated before pressing so elements have their sizes.
    void Run(const LayerCase& c, bool touch)
    {
        SCOPED_TRACE(std::string(c.name) + (touch ? " (touch)" : " (mouse)"));
        Element::ClearChildren(&RootPanel());
        Layers layers(RootPanel());
        layers.HandledBy = c.handledBy;
        c.build(layers);
        UpdateLayout();

        if (touch) {
            // A press and release at one point, which gives a tap as well as a press.
            QTest::touchEvent(&NativeWindow(), TouchScreen()).press(4, c.at);
            QTest::touchEvent(&NativeWindow(), TouchScreen()).release(4, c.at);
        } else {
            Click(nullptr, c.at);
        }

        EXPECT_EQ(layers.Source, c.source);
        EXPECT_THAT(layers.Pressed, ElementsAreArray(c.route));
        EXPECT_THAT(layers.Tapped, ElementsAreArray(c.route));
    }
};

TEST_F(HitTestTest, LayeredElements_GiveTheOriginalSourceAndRoute)
{
    for (const auto& c : Cases) {
        Run(c, false);
        Run(c, true);
    }
}

// Covers the rule behind the cases: a transparent Rectangle draws nothing, but a panel with a
// background draws even when that background is transparent.
TEST_F(HitTestTest, WhatDraws_IsHit)
{
    auto scene = Markup::CreateInline(R"(
import QtQuick
import Runtime.Xaml 1.0
Item {
    Text { objectName: "text"; text: "x" }
    Image { objectName: "emptyImage" }
    Rectangle { objectName: "clear"; color: "transparent" }
    Rectangle { objectName: "filled"; color: "#10000000" }
    XGrid { objectName: "bare" }
    XGrid { objectName: "transparent"; background: "transparent" }
})");
    const auto draws = [&](const char* name) {
        return HitTest::Draws(*scene->findChild<QQuickItem*>(name));
    };
    EXPECT_TRUE(draws("text"));
    EXPECT_FALSE(draws("emptyImage")) << "an image without a source";
    EXPECT_FALSE(draws("clear"));
    EXPECT_TRUE(draws("filled"));
    EXPECT_FALSE(draws("bare")) << "a panel without a background";
    EXPECT_TRUE(draws("transparent"));
    EXPECT_FALSE(HitTest::Draws(*qobject_cast<QQuickItem*>(scene.get()))) << "a plain item";
}

// Traced: a move inside gives Moved, and the press gives Pressed+. Moving out while pressed gives
// Exited+, and the release outside reaches nothing. A touch press gives Pressed+, and cancelling
// gives Canceled. A move back in gives Moved, and the window's Leave gives Exited. The "+" marks
// IsInContact.
TEST_F(HitTestTest, AnyElement_GetsEveryPointerEvent)
{
    auto grid = FilledGrid(Qt::gray);
    grid->setSize({100, 100});
    Element::SetHorizontalAlignment(grid.get(), Element::Start);
    Element::SetVerticalAlignment(grid.get(), Element::Start);
    Show(grid);
    std::vector<std::string> seen;
    auto& events = Element::Events(grid.get());
    const auto record = [&seen](const char* name) {
        return [&seen, name](QQuickItem*, PointerRoutedEventArgs& e) {
            seen.push_back(std::string(name) + (e.IsInContact() ? "+" : ""));
        };
    };
    events.PointerPressed.connect(record("Pressed"));
    events.PointerMoved.connect(record("Moved"));
    events.PointerReleased.connect(record("Released"));
    events.PointerExited.connect(record("Exited"));
    events.PointerCanceled.connect(record("Canceled"));

    MoveTo(nullptr, {50, 50});
    Press(nullptr, {50, 50});
    MoveTo(nullptr, {150, 50});
    Release(nullptr, {150, 50});
    QTest::touchEvent(&NativeWindow(), TouchScreen()).press(2, {20, 20});
    QTouchEvent cancel(QEvent::TouchCancel, TouchScreen());
    QCoreApplication::sendEvent(&NativeWindow(), &cancel);
    MoveTo(nullptr, {60, 60});
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&NativeWindow(), &leave);

    EXPECT_THAT(seen, ElementsAreArray({"Moved", "Pressed+", "Exited+", "Pressed+", "Canceled", "Moved", "Exited"}));
}

TEST_F(HitTestTest, Clip_HidesAndUnhitsWhatLiesOutsideIt)
{
    auto panel = FilledGrid(Qt::red);
    Show(panel);
    // Only the 100 x 50 top-left rectangle stays drawn and hittable, so the press at (150, 25)
    // falls outside it.
    Element::SetClip(panel.get(), QRectF(0, 0, 100, 50));
    Layers layers(RootPanel());
    layers.Track("panel", *panel);

    Click(nullptr, {50, 25});
    Click(nullptr, {150, 25});
    const QImage shot = Grab();

    EXPECT_THAT(layers.Pressed, ElementsAreArray({"panel"})) << "only the press inside the clip";
    EXPECT_EQ(shot.pixelColor(50, 25), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(150, 25), QColor(Qt::red));
    EXPECT_EQ(Element::Clip(panel.get()), QRectF(0, 0, 100, 50));
}

} // namespace
} // namespace XamlTests
