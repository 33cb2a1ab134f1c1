/*
 * Tests the image button's press handling, visual states and image sources on the controls
 * fixture. SetUp makes a 100x60 button pinned to the top left with a generated solid-colour
 * picture. It logs each PressedDown and Pressed event as its name plus the DeltaX,DeltaY travel,
 * so each test compares the whole event sequence. State reads the CommonStates visual state, and
 * Part finds named template parts such as the background and pressed images.
 */
#include "Parlora/Veltrix/UI/ImageButton.h"
#include "UiControlsFixture.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementFactory.h"
#include "runtime/xaml/ImageSource.h"

#include <QQuickWindow>
#include <QTest>
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

namespace UiTests {
namespace {

using Veltrix::UI::ImageButton;
using Veltrix::UI::PressedEventArgs;
using ::testing::ElementsAre;
using Runtime::Xaml::ImageSource;

class ImageButtonTest : public UiControlsTest {
protected:
    void SetUp() override
    {
        UiControlsTest::SetUp();
        Button = std::make_shared<ImageButton>();
        Button->setWidth(100);
        Button->setHeight(60);
        // Start alignment keeps the button at its set size instead of letting layout stretch it,
        // which the size assert below relies on.
        Runtime::Xaml::Element::SetHorizontalAlignment(Button.get(), Runtime::Xaml::Element::Start);
        Runtime::Xaml::Element::SetVerticalAlignment(Button.get(), Runtime::Xaml::Element::Start);
        Button->SetSource(WriteFilled("button.png", {100, 60}, QColor(40, 160, 90)));
        Button->PressedDown.connect([this](ImageButton*, PressedEventArgs& e) { Log.push_back(Entry("down", e)); });
        Button->Pressed.connect([this](ImageButton*, PressedEventArgs& e) { Log.push_back(Entry("pressed", e)); });
        Show(Button);
        ASSERT_EQ(Button->size(), QSizeF(100, 60));
    }

    static std::string Entry(const char* what, const PressedEventArgs& e)
    {
        // QString::number writes whole values without a fraction, so a travel of 30 by -5 reads
        // "30,-5".
        return std::string(what) + " " + QString::number(e.DeltaX).toStdString() + "," + QString::number(e.DeltaY).toStdString();
    }
    // The raw touch events take integer window points, so button-local points are mapped to the
    // scene and rounded.
    QPoint Scene(QPointF at) const { return Button->mapToScene(at).toPoint(); }
    std::string State() const { return Button->CurrentState("CommonStates"); }
    QQuickItem* Part(const char* name) const { return Button->FindName<QQuickItem>(name); }

    std::shared_ptr<ImageButton> Button;
    std::vector<std::string> Log;
};

TEST_F(ImageButtonTest, MousePressReportsTheTravelOnRelease)
{
    Press(Button.get(), {10, 10});
    EXPECT_EQ(State(), "Pressed");
    MoveTo(Button.get(), {40, 5});
    // Travel runs from press to release: (40-10, 5-10) gives 30,-5. The down event reports 0,0.
    Release(Button.get(), {40, 5});

    EXPECT_THAT(Log, ElementsAre("down 0,0", "pressed 30,-5"));
    EXPECT_EQ(State(), "Normal");
}

TEST_F(ImageButtonTest, TouchPressReportsTheTravelOnRelease)
{
    // Touch points are sent to the native window, and this path must produce the same log as the
    // mouse test.
    QTest::touchEvent(&NativeWindow(), TouchScreen()).press(0, Scene({10, 10}));
    QTest::touchEvent(&NativeWindow(), TouchScreen()).move(0, Scene({40, 5}));
    QTest::touchEvent(&NativeWindow(), TouchScreen()).release(0, Scene({40, 5}));

    EXPECT_THAT(Log, ElementsAre("down 0,0", "pressed 30,-5"));
}

TEST_F(ImageButtonTest, APressThatLeavesIsLost)
{
    Press(Button.get(), {10, 10});
    // x=150 lies outside the 100 px wide button. Leaving drops the press, so the state is Normal
    // again and the release raises no Pressed.
    MoveTo(Button.get(), {150, 10});
    EXPECT_EQ(State(), "Normal");
    Release(Button.get(), {150, 10});

    EXPECT_THAT(Log, ElementsAre("down 0,0"));
    EXPECT_EQ(State(), "Normal");

    // The next press on the button works as usual.
    Click(Button.get(), {20, 20});
    EXPECT_THAT(Log, ElementsAre("down 0,0", "down 0,0", "pressed 0,0"));
}

TEST_F(ImageButtonTest, APressOnAnotherChildRaisesNothing)
{
    auto child = Runtime::Xaml::ElementFactory::Create("Rectangle");
    child->setProperty("color", QColor(Qt::red));
    child->setWidth(20);
    child->setHeight(20);
    Runtime::Xaml::Element::AppendChild(Part("RootGrid"), child);
    UpdateLayout();

    // A click on a child added to the template's RootGrid must raise neither event and must not
    // leave Normal.
    Click(child.get(), {5, 5});
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(State(), "Normal");
}

TEST_F(ImageButtonTest, WithoutPressedStateTheButtonStaysNormal)
{
    // Turning the pressed state off also clears pressedImage. Presses still raise both events but
    // never enter the Pressed state.
    Button->SetUsePressedState(false);
    EXPECT_FALSE(ImageSource::HasSource(Part("pressedImage")));
    Press(Button.get(), {10, 10});
    EXPECT_EQ(State(), "Normal");
    Release(Button.get(), {10, 10});
    EXPECT_THAT(Log, ElementsAre("down 0,0", "pressed 0,0"));
}

TEST_F(ImageButtonTest, TheSameSourceDoesNotReloadAndNoneClearsBoth)
{
    QQuickItem* background = Part("backgroundImage");
    ASSERT_TRUE(ImageSource::HasSource(background));
    ASSERT_TRUE(ImageSource::HasSource(Part("pressedImage")));

    // Clearing the background by hand, then setting "" and the old address again, shows that a
    // real change reloads the picture.
    ImageSource::Clear(background);
    const std::string same = Button->Source();
    Button->SetSource("");
    Button->SetSource(same);
    EXPECT_TRUE(ImageSource::HasSource(background)) << "a changed source loads";

    ImageSource::Clear(background);
    int changes = 0;
    Button->SourceChanged.connect([&](ImageButton*, const std::string&) { ++changes; });
    // The source already equals same, so SetSource must neither reload the cleared background nor
    // raise SourceChanged.
    Button->SetSource(same);
    EXPECT_FALSE(ImageSource::HasSource(background)) << "the same source loads nothing";
    EXPECT_EQ(changes, 0);

    // A file that does not exist leaves both images without a source rather than keeping the
    // earlier picture.
    Button->SetSource("ms-appx:///Pictures/missing.png");
    EXPECT_FALSE(ImageSource::HasSource(background));
    EXPECT_FALSE(ImageSource::HasSource(Part("pressedImage")));
}

TEST_F(ImageButtonTest, HiddenCollapsesWhateverIsRequested)
{
    // Hidden wins over the later Visible request. While hidden a press raises nothing, and
    // unhiding restores the Visible that was asked for.
    Button->SetHidden(true);
    Button->SetVisibility(Runtime::Xaml::Visibility::Visible);
    EXPECT_EQ(Runtime::Xaml::Element::GetVisibility(Button.get()), Runtime::Xaml::Visibility::Collapsed);

    Press(Button.get(), {10, 10});
    EXPECT_TRUE(Log.empty());
    Button->SetHidden(false);
    EXPECT_EQ(Runtime::Xaml::Element::GetVisibility(Button.get()), Runtime::Xaml::Visibility::Visible);
    EXPECT_EQ(State(), "Normal");
}

} // namespace
} // namespace UiTests
