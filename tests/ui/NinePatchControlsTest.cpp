/*
 * Tests the nine-patch image and button against a 12 x 12 picture built in code. Panel draws the
 * picture, WritePicture saves it into the test package, and Sized makes controls of fixed size
 * that are then shown. The tests read back the derived nine grid and padding, the button's text
 * margin and position, its press events and its visual state. The last test writes a minimal
 * template without a disabled background and checks that applying it does not throw.
 */
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "UiControlsFixture.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/ImageSource.h"

#include <QFile>
#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace UiTests {
namespace {

using Runtime::Xaml::Element;
using Veltrix::UI::NinePatchButton;
using Veltrix::UI::NinePatchImage;
using Veltrix::UI::PressedEventArgs;

// A 12 x 12 nine-patch: markers at 4..7 on every edge, so the borders are 3 wide.
QImage Panel()
{
    // Row 0, row 11, column 0 and column 11 stay transparent, except for the black markers. The
    // coloured content fills 1..10 in both directions.
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 1; y <= 10; ++y)
        for (int x = 1; x <= 10; ++x)
            image.setPixel(x, y, qRgba(200, 120, 60, 255));
    // The markers cover 4..7 inside content that spans 1..10. That leaves 1..3 and 8..10 fixed, so
    // each border is 3 pixels wide, which is the nine grid the tests expect.
    for (int i = 4; i <= 7; ++i) {
        image.setPixel(i, 0, qRgba(0, 0, 0, 255));
        image.setPixel(0, i, qRgba(0, 0, 0, 255));
        image.setPixel(i, 11, qRgba(0, 0, 0, 255));
        image.setPixel(11, i, qRgba(0, 0, 0, 255));
    }
    return image;
}

class NinePatchControlsTest : public UiControlsTest {
protected:
    template <typename T>
    std::shared_ptr<T> Sized(double width, double height)
    {
        auto control = std::make_shared<T>();
        control->setWidth(width);
        control->setHeight(height);
        // Start alignment keeps each control at the size it was given instead of letting layout
        // stretch it, so positions such as the text's x of 3 are predictable.
        Element::SetHorizontalAlignment(control.get(), Element::Start);
        Element::SetVerticalAlignment(control.get(), Element::Start);
        return control;
    }
};

TEST_F(NinePatchControlsTest, ImageUsesTheBordersOnlyWhenTheyFit)
{
    const std::string source = WritePicture("panel.9.png", Panel());
    auto wide = Sized<NinePatchImage>(30, 20);
    wide->SetSource(source);
    // At 5 pixels wide the two 3-pixel borders (6 in total) do not fit, so this image is expected
    // to get an empty nine grid.
    auto narrow = Sized<NinePatchImage>(5, 20);
    narrow->SetSource(source);
    int paddingChanges = 0;
    // Counts the PaddingChanged signals; the padding must be reported at least once once the
    // picture is read.
    wide->PaddingChanged.connect([&](NinePatchImage*) { ++paddingChanges; });
    Show(wide);
    Show(narrow);

    EXPECT_EQ(wide->NineGrid(), (Runtime::Xaml::Thickness{3, 3, 3, 3}));
    EXPECT_EQ(wide->NinePatchPadding(), (Runtime::Xaml::Thickness{3, 2, 3, 3}));
    EXPECT_GE(paddingChanges, 1);
    EXPECT_EQ(narrow->NineGrid(), (Runtime::Xaml::Thickness{}));

    // An empty source must clear both the background image and the padding.
    wide->SetSource("");
    EXPECT_FALSE(Runtime::Xaml::ImageSource::HasSource(wide->FindName<QQuickItem>("backgroundImage")));
    EXPECT_EQ(wide->NinePatchPadding(), (Runtime::Xaml::Thickness{}));
}

TEST_F(NinePatchControlsTest, ButtonCountsEveryPressAndTakesThePadding)
{
    auto button = Sized<NinePatchButton>(120, 40);
    button->SetSource(WritePicture("panel.9.png", Panel()));
    // With nine-patch padding switched on, the padding becomes the margin of textViewbox, which is
    // checked next.
    button->SetUseNinePatchPadding(true);
    std::vector<std::string> log;
    button->PressedDown.connect([&](NinePatchButton*, PressedEventArgs& e) { log.push_back("down " + std::to_string(int(e.DeltaX))); });
    button->Pressed.connect([&](NinePatchButton*, PressedEventArgs& e) { log.push_back("pressed " + std::to_string(int(e.DeltaX))); });
    Show(button);

    QQuickItem* text = button->FindName<QQuickItem>("textViewbox");
    EXPECT_EQ(Element::Margin(text), (Runtime::Xaml::Thickness{3, 2, 3, 3}));
    button->HorizontalTextAlignment = Element::Start;
    // Refresh and a layout pass apply the new alignment before the text's x position is read.
    button->Refresh();
    UpdateLayout();
    EXPECT_EQ(text->x(), 3) << "the text starts after the left padding";
    button->SetPriceTextLineHeight(30, false);
    EXPECT_EQ(button->FindName<QQuickItem>("text")->property("lineHeight").toDouble(), 30);
    // The first press and release both fall inside the 120-pixel width, so they log "down" and
    // then "pressed".
    Press(button.get(), {10, 10});
    EXPECT_EQ(button->CurrentState("CommonStates"), "Pressed");
    Release(button.get(), {60, 10});
    Press(button.get(), {10, 10});
    // This press is dragged to x = 300, outside the button, so only "down" is logged and the state
    // goes back to Normal with no Pressed event.
    MoveTo(button.get(), {300, 10});
    Release(button.get(), {300, 10});
    EXPECT_THAT(log, ::testing::ElementsAre("down 0", "pressed 0", "down 0"));
    EXPECT_EQ(button->CurrentState("CommonStates"), "Normal");
}

TEST_F(NinePatchControlsTest, ButtonWithoutADisabledBackgroundStillApplies)
{
    // Writes a template that has only backgroundNormal and a text. There is no disabled
    // background, so ApplyTemplate must cope with a missing element even though a disabled source
    // and pressed tinting are set.
    const auto bare = Package() / "Pictures" / "BareNinePatchButton.qml";
    std::filesystem::create_directories(bare.parent_path());
    QFile file(QString::fromStdString(bare.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nimport Runtime.Xaml 1.0\nXGrid { background: \"transparent\"; "
               "NinePatchImage { objectName: \"backgroundNormal\" } Text { objectName: \"text\"; text: control.text } }\n");
    file.close();

    auto button = Sized<NinePatchButton>(120, 40);
    button->SetTemplate("Pictures/BareNinePatchButton.qml");
    button->SetText("Go");
    // This picture is never written to the package.
    button->SetDisabledSource("ms-appx:///Pictures/none.9.png");
    button->SetTintSourceOnPressed(true);
    EXPECT_NO_THROW(button->ApplyTemplate());
    EXPECT_EQ(button->FindName<QQuickItem>("text")->property("text").toString(), "Go");
}

} // namespace
} // namespace UiTests
