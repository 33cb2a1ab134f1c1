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
