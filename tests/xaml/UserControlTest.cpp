/*
 * Checks controls built from markup. The tests cover looking up named elements with or without a
 * type, the error text when a name is missing or has another type, and how a markup address
 * becomes a path. They also cover refusing missing, broken or out-of-package markup, how content
 * fills the control, live controls outliving released compiled markup, and the dialog's
 * size-driven state. Each test builds SampleDialog or PressTarget from the shared fixture, which
 * points the package folder at the sample markup.
 */
#include "tests/xaml/XamlTestSupport.h"

#include "runtime/Exceptions.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Markup.h"
#include "runtime/xaml/XamlParseException.h"

#include <gmock/gmock.h>

#include <QFont>

namespace XamlTests {
namespace {

using namespace Runtime::Xaml;
using ::testing::HasSubstr;

class UserControlTest : public XamlTest {};

// Runs the action and returns the message of the std::exception it throws, or the text "(no
// exception)" when it returns normally, so tests can match a substring of the error; an exception
// not derived from std::exception is not caught here.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no exception)";
}

TEST_F(UserControlTest, NamedElements_AreFoundTypedAndReportedWhenMissing)
{
    SampleDialog dialog;

    EXPECT_NE(dialog.Title, nullptr);
    // For an element that exists and has the asked type, typed FindName and typed GetElement
    // return the same pointer.
    EXPECT_EQ(dialog.FindName<Grid>("PopupMain"), dialog.GetElement<Grid>("PopupMain"));
    EXPECT_EQ(dialog.FindName("NoSuchElement"), nullptr);
    EXPECT_EQ(dialog.FindName<Grid>("TitleElement"), nullptr) << "a text is no grid";

    // GetElement throws where FindName returns null; the message quotes the missing name and names
    // the .qml path, although the dialog was built from a .xaml address.
    const auto missing = MessageOf([&] { dialog.GetElement("NoSuchElement"); });
    EXPECT_THAT(missing, HasSubstr("'NoSuchElement'"));
    EXPECT_THAT(missing, HasSubstr("Samples/SampleDialog.qml"));
    // For a wrong type the message names both the element's actual type and the type asked for.
    const auto wrongType = MessageOf([&] { dialog.GetElement<Grid>("TitleElement"); });
    EXPECT_THAT(wrongType, HasSubstr("QQuickText"));
    EXPECT_THAT(wrongType, HasSubstr("Runtime::Xaml::Grid"));
}

TEST_F(UserControlTest, NamedElements_OfANestedControlBelongToIt)
{
    SampleDialog dialog;
    auto target = std::make_shared<PressTarget>();
    // PressTarget sits inside the dialog's PopupMain grid, yet its Badge is found only through
    // PressTarget itself, never through the dialog's lookup.
    Element::AppendChild(dialog.GetElement("PopupMain"), target);

    EXPECT_EQ(dialog.FindName("Badge"), nullptr);
    EXPECT_NE(target->FindName("Badge"), nullptr);
}

TEST_F(UserControlTest, MarkupPath_TakesTheXamlAddressOrTheQmlPath)
{
    // An ms-appx address loses its scheme and leading slashes and its .xaml extension becomes
    // .qml; a path already naming a .qml comes back unchanged.
    EXPECT_EQ(Markup::PathOf("ms-appx:///Parlora/Veltrix/XAML/AgeGateControl.xaml"),
              "Parlora/Veltrix/XAML/AgeGateControl.qml");
    EXPECT_EQ(Markup::PathOf("Parlora/Veltrix/XAML/AgeGateControl.qml"), "Parlora/Veltrix/XAML/AgeGateControl.qml");
}

TEST_F(UserControlTest, Markup_MissingBrokenOrOutsideThePackage_Throws)
{
    EXPECT_THAT(MessageOf([] { UserControl control("Samples/NoSuchControl.qml"); }), HasSubstr("not found"));
    EXPECT_THAT(MessageOf([] { UserControl control("Samples/Broken.qml"); }), HasSubstr("does not load"));
    // A path whose .. segments climb out of the package folder gets an argument exception, not the
    // not-found error.
    EXPECT_THROW(UserControl("Samples/../../secret.qml"), Runtime::ArgumentException);
}

TEST_F(UserControlTest, Content_FillsTheControlAndGivesItsSize)
{
    auto target = std::make_shared<PressTarget>();
    Show(target);

    EXPECT_EQ(target->size(), QSizeF(DefaultWidth, DefaultHeight));
    EXPECT_EQ(target->Content()->size(), target->size());
}

TEST_F(UserControlTest, ReleasedMarkup_LiveControlsKeepWorking_MarkupAskedForAgainCompilesAgain)
{
    // Given a dialog on screen and another that has closed
    auto shown = std::make_shared<SampleDialog>();
    Show(shown);
    { SampleDialog closed; }

    // When the compiled markup is let go
    Markup::ReleaseCompiled();

    // Then the dialog on screen still lays out and changes state, and a new one is made
    Resize(400, 600);
    // The layout pass makes the shown dialog's size follow the 400x600 window even though its
    // compiled markup was released.
    UpdateLayout();
    EXPECT_EQ(shown->size(), QSizeF(400, 600));
    // At 600 high the size handler picks phone; going to desktop by hand shows that the released
    // markup's states still apply, giving the 36-pixel title.
    shown->GoToState("desktop", false);
    EXPECT_EQ(shown->Title->property("font").value<QFont>().pixelSize(), 36);
    // A dialog made after the release compiles the markup again and still resolves its named
    // elements.
    auto again = std::make_shared<SampleDialog>();
    Show(again);
    EXPECT_NE(again->Title, nullptr);
    EXPECT_EQ(again->size(), QSizeF(400, 600));
}

// The dialog's layout rule: narrower than 450 or lower than 700 is a phone.
TEST_F(UserControlTest, DeviceType_FollowsTheWindowAcrossThePhoneBoundary)
{
    auto dialog = std::make_shared<SampleDialog>();
    Show(dialog);
    struct Case {
        int width, height;
        const char* state;
    };
    // 449 wide is under 450, so phone; 450x700 passes neither strict less-than test, so desktop;
    // 699 high is under 700, so phone; the last case ends on desktop, which the title check after
    // the loop needs.
    for (const auto& c : {Case{449, 800, "phone"}, Case{450, 700, "desktop"}, Case{800, 699, "phone"},
                          Case{480, 800, "desktop"}}) {
        Resize(c.width, c.height);
        EXPECT_EQ(dialog->CurrentState("DeviceType"), c.state) << c.width << "x" << c.height;
    }
    EXPECT_EQ(dialog->Title->property("font").value<QFont>().pixelSize(), 36) << "desktop title size";
}

} // namespace
} // namespace XamlTests
