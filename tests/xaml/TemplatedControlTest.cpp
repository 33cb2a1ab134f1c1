#include "tests/xaml/XamlTestSupport.h"

#include "runtime/xaml/XamlParseException.h"

namespace XamlTests {
namespace {

using namespace Runtime::Xaml;

class TemplatedControlTest : public XamlTest {};

TEST_F(TemplatedControlTest, DefaultTemplate_IsAppliedOnceWhenTheControlEntersAWindow)
{
    auto button = std::make_shared<SampleButton>();
    button->setObjectName("Play");
    EXPECT_EQ(button->Content(), nullptr);

    Show(button);

    EXPECT_EQ(button->Applied, 1);
    ASSERT_NE(button->Label, nullptr);
    EXPECT_EQ(button->Label->property("text").toString(), "Play") << "the template binds to its control";
    EXPECT_FALSE(button->ApplyTemplate());
    EXPECT_TRUE(button->GoToState("Pressed", false));
}

TEST_F(TemplatedControlTest, SetTemplate_ReplacesTheAppliedTemplate)
{
    auto button = std::make_shared<SampleButton>();
    Show(button);

    button->SetTemplate("Samples/AltButton.qml");

    EXPECT_EQ(button->Applied, 2);
    EXPECT_EQ(button->Label, nullptr) << "a missing part is null, not an error";
    EXPECT_EQ(button->ContentSource(), "Samples/AltButton.qml");
}

// A styled size must never read as the template's natural one: panels would then size the
// control to it. Without an implicit size, the template's declared size stands in, and a
// template that declares nothing leaves the control without a natural size.
TEST_F(TemplatedControlTest, ImplicitSize_FollowsTheTemplatesDeclaredSizeNotTheStyledOne)
{
    auto button = std::make_shared<SampleButton>();
    button->SetTemplate("Samples/SizedButton.qml");
    button->setSize({120, 50});   // as a style's width and height set it
    Show(button);
    ASSERT_NE(button->Content(), nullptr);
    EXPECT_EQ(button->Content()->size(), QSizeF(120, 50)) << "the content fills the styled control";
    EXPECT_EQ(QSizeF(button->implicitWidth(), button->implicitHeight()), QSizeF(40, 30));

    button->Content()->setImplicitHeight(0.5);   // the content's implicit size changes later
    EXPECT_EQ(button->implicitWidth(), 40) << "not the styled width";
    EXPECT_EQ(button->implicitHeight(), 0.5);

    button->SetTemplate("Samples/AltButton.qml");
    EXPECT_EQ(QSizeF(button->implicitWidth(), button->implicitHeight()), QSizeF(0, 0));
    EXPECT_EQ(button->size(), QSizeF(120, 50));
    EXPECT_EQ(button->Content()->size(), QSizeF(120, 50));

    button->SetTemplate("Samples/SizedButton.qml");
    EXPECT_EQ(QSizeF(button->implicitWidth(), button->implicitHeight()), QSizeF(40, 30))
        << "a later template's declared size, not the control's current one";
}

TEST_F(TemplatedControlTest, RegisteredDefaultTemplate_WinsOverTheThemesFolder)
{
    TemplatedControl::RegisterDefaultTemplate("RegisteredButton", "Samples/AltButton.qml");
    SampleButton button;
    button.SetDefaultStyleKey("RegisteredButton");

    EXPECT_TRUE(button.ApplyTemplate());
    EXPECT_EQ(button.ContentSource(), "Samples/AltButton.qml");
}

TEST_F(TemplatedControlTest, MissingTemplate_IsAMarkupError)
{
    SampleButton button;
    button.SetDefaultStyleKey("NoSuchButton");

    EXPECT_THROW(button.ApplyTemplate(), XamlParseException);
}

} // namespace
} // namespace XamlTests
