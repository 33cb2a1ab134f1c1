/*
 * Checks UITheme's static helpers: the Assign functions that set a property only when given a
 * value, the application and common style lookups, the resource loader and custom resources, the
 * six published theme colours, and the defaults. UITheme keeps global state in Values() and in its
 * published resources. TearDown therefore resets Values to a default-constructed set and
 * republishes six fixed colours, which other tests read back. Style files are written into the
 * fixture's private package and loaded as application resources, and each such test loads an empty
 * path at its end.
 */
#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/UI/Themes/UIThemeCustomXamlResourceLoader.h"
#include "UiControlsFixture.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/Style.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/ThemeResources.h"

#include <QFile>
#include <gtest/gtest.h>

#include <filesystem>

namespace UiTests {
namespace {

using Veltrix::UI::Themes::UITheme;

class UIThemeTest : public UiControlsTest {
protected:
    void TearDown() override
    {
        UITheme::Values() = {};
        // The fixed colours that tests read back: the first is published as DefaultDarkTextColor,
        // the fifth as DarkAccentThemeColor and the sixth as LightAccentThemeColor.
        UITheme::SetThemeColors(QColor(0, 0, 0), QColor(255, 255, 255), QColor(35, 35, 35), QColor(50, 50, 50),
                                QColor(0, 0, 100), QColor(0, 0, 200));
        UiControlsTest::TearDown();
    }
};

// Every Assign given nullopt, an empty string or a null target leaves its target as it was. Given
// real values, each one sets them.
TEST_F(UIThemeTest, AssignSetsOnlyWhatIsSet)
{
    Runtime::Xaml::TextBlock text;
    text.SetText("markup");
    text.SetForeground(Qt::green);
    Veltrix::UI::NinePatchButton ninePatch;
    ninePatch.SetText("markup");
    Veltrix::UI::ImageButton button;
    Runtime::Xaml::Control control;
    double radius = 3.0;

    struct Case {
        const char* name;
        std::function<void()> assign;
        std::function<bool()> unchanged;
    };
    // Each case pairs a call with no value against a check that the markup value or the default
    // survived. The null target case only has to return.
    const Case unset[] = {
        {"foreground", [&] { UITheme::AssignForegroundColor(&text, std::nullopt); }, [&] { return text.Foreground() == QColor(Qt::green); }},
        {"text", [&] { UITheme::AssignText(&text, ""); }, [&] { return text.Text() == "markup"; }},
        {"button text", [&] { UITheme::AssignText(&ninePatch, ""); }, [&] { return ninePatch.Text() == "markup"; }},
        {"source", [&] { UITheme::AssignSource(&button, ""); }, [&] { return button.Source().empty(); }},
        {"width", [&] { UITheme::AssignWidth(&control, std::nullopt); }, [&] { return control.width() == 0; }},
        {"background", [&] { UITheme::AssignBackgroundColor(&control, std::nullopt); }, [&] { return control.Background() == QColor(); }},
        {"double", [&] { UITheme::AssignDouble(radius, std::nullopt); }, [&] { return radius == 3.0; }},
        {"null target", [&] { UITheme::AssignSource(static_cast<Veltrix::UI::ImageButton*>(nullptr), "ms-appx:///a.png"); }, [] { return true; }},
    };
    for (const Case& c : unset) {
        SCOPED_TRACE(c.name);
        c.assign();
        EXPECT_TRUE(c.unchanged());
    }

    UITheme::AssignForegroundColor(&text, QColor(Qt::red));
    UITheme::AssignText(&ninePatch, "Play");
    UITheme::AssignSource(&button, "ms-appx:///Assets/b.png");
    // ProgressBarWidth and ProgressBarRadius come from the defaults in Values(); the checks below
    // expect 252 and 40.
    UITheme::AssignWidth(&control, UITheme::Values().ProgressBarWidth);
    UITheme::AssignMargin(&control, Runtime::Xaml::Thickness{1, 2, 3, 4});
    UITheme::AssignDouble(radius, UITheme::Values().ProgressBarRadius);
    EXPECT_EQ(text.Foreground(), QColor(Qt::red));
    EXPECT_EQ(ninePatch.Text(), "Play");
    EXPECT_EQ(button.Source(), "ms-appx:///Assets/b.png");
    EXPECT_EQ(control.width(), 252.0);
    EXPECT_EQ(Runtime::Xaml::Element::Margin(&control), (Runtime::Xaml::Thickness{1, 2, 3, 4}));
    EXPECT_EQ(radius, 40.0);
}

// AssignApplicationStyle finds a key only in the loaded application resources. A missing or empty
// key returns false, and a found key applies its setters, here a font size of 40.
TEST_F(UIThemeTest, StylesComeFromTheApplicationsResources)
{
    std::filesystem::create_directories(Package() / "Pictures");
    QFile file(QString::fromStdString((Package() / "Pictures" / "AppStyles.qml").string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nimport Runtime.Xaml 1.0\nItem { XStyle { key: \"Big\"; setters: ({ \"fontSize\": 40 }) } }\n");
    file.close();
    Runtime::Xaml::Style::LoadApplicationResources("Pictures/AppStyles.qml");

    Runtime::Xaml::TextBlock text;
    EXPECT_FALSE(UITheme::AssignApplicationStyle(&text, "Missing"));
    EXPECT_FALSE(UITheme::AssignApplicationStyle(&text, ""));
    EXPECT_TRUE(UITheme::AssignApplicationStyle(&text, "Big"));
    EXPECT_EQ(text.FontSize(), 40);
    // The application resources are reset with an empty path before the package folder goes away.
    Runtime::Xaml::Style::LoadApplicationResources("");
}

// Common styles come from the framework's own markup only: a key that only the
// application's resources hold leaves the element as it was.
TEST_F(UIThemeTest, CommonStylesComeFromTheFrameworksMarkup)
{
    // The style file holds one key, AppOnly, that the framework's common styles do not have.
    std::filesystem::create_directories(Package() / "Pictures");
    QFile file(QString::fromStdString((Package() / "Pictures" / "AppOnly.qml").string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nimport Runtime.Xaml 1.0\nItem { XStyle { key: \"AppOnly\"; setters: ({ \"fontSize\": 50 }) } }\n");
    file.close();
    Runtime::Xaml::Style::LoadApplicationResources("Pictures/AppOnly.qml");

    struct Case {
        const char* key;
        bool assigned;
        qreal fontSize;
    };
    // Unmatched keys, including the application-only one, return false and leave the TextBlock at
    // its default font size of 15. The three common keys give 28, 18 and 22.
    const Case cases[] = {
        {"", false, 15},
        {"Missing", false, 15},
        {"AppOnly", false, 15},
        {"CommonTitleTextStyle", true, 28},
        {"CommonBodyTextStyle", true, 18},
        {"CommonButtonTextStyle", true, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Runtime::Xaml::TextBlock text;
        EXPECT_EQ(UITheme::AssignCommonStyle(&text, c.key), c.assigned);
        EXPECT_EQ(text.FontSize(), c.fontSize);
    }
    // Two calls return the same object, so the common resources are loaded once and kept.
    EXPECT_EQ(&UITheme::CommonStylesResources(), &UITheme::CommonStylesResources()) << "loaded once and kept";
    Runtime::Xaml::Style::LoadApplicationResources("");
}

// The loader resolves a published name whatever the other three arguments are, including the
// PanelTint resource added just before. An unknown name gives an invalid value.
// LightAccentThemeColor matches the sixth colour TearDown publishes.
TEST_F(UIThemeTest, TheResourceLoaderHandsOutThePublishedValues)
{
    using Veltrix::UI::Themes::UIThemeCustomXamlResourceLoader;
    UIThemeCustomXamlResourceLoader::Init();
    const UIThemeCustomXamlResourceLoader* loader = UIThemeCustomXamlResourceLoader::Current();
    ASSERT_NE(loader, nullptr);
    UITheme::AddOrReplaceCustomResource("PanelTint", QColor(1, 2, 3));

    EXPECT_EQ(loader->GetResource("LightAccentThemeColor", "TextBlock", "Foreground", "Brush").value<QColor>(),
              QColor(0, 0, 200));
    EXPECT_EQ(loader->GetResource("PanelTint", "", "", "").value<QColor>(), QColor(1, 2, 3));
    EXPECT_FALSE(loader->GetResource("Unpublished", "TextBlock", "Foreground", "Brush").isValid());
}

// Setting only the fifth colour publishes it both as a custom resource and in the runtime
// ThemeResources. Colours passed as nullopt keep their published value, though Values() then holds
// nothing for them. Unknown and empty keys give invalid values.
TEST_F(UIThemeTest, PublishesTheSixColours)
{
    EXPECT_EQ(UITheme::GetCustomResource("DefaultDarkTextColor").value<QColor>(), QColor(0, 0, 0));
    UITheme::SetThemeColors(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QColor(10, 20, 30), std::nullopt);

    EXPECT_EQ(UITheme::GetCustomResource("DarkAccentThemeColor").value<QColor>(), QColor(10, 20, 30));
    EXPECT_EQ(Runtime::Xaml::ThemeResources::Instance().DarkAccentThemeColor(), QColor(10, 20, 30));
    EXPECT_EQ(UITheme::GetCustomResource("DefaultDarkTextColor").value<QColor>(), QColor(0, 0, 0))
        << "an unset colour keeps its published value";
    EXPECT_FALSE(UITheme::Values().DefaultDarkTextColor.has_value());
    EXPECT_FALSE(UITheme::GetCustomResource("NoSuchKey").isValid());
    EXPECT_FALSE(UITheme::GetCustomResource("").isValid());
}

// Spot checks of the defaults in Values(): the default close button address is empty, and a font
// path with no language override comes back unchanged.
TEST_F(UIThemeTest, DefaultsAndLanguageFont)
{
    const auto& v = UITheme::Values();
    EXPECT_EQ(v.DefaultPlatformDialogBackgroundUri, "ms-appx:///Parlora/Images/dialog_background.9.png");
    EXPECT_EQ(v.ProgressBarClipWidth, 242);
    EXPECT_EQ(v.WardrobeButtonStroke, QColor(0, 0, 0, 0));
    EXPECT_FALSE(v.DefaultCloseButtonUri.size());
    EXPECT_EQ(UITheme::GetCurrentLanguageOverride("Assets/Fonts/A.ttf#A"), "Assets/Fonts/A.ttf#A");
}

} // namespace
} // namespace UiTests
