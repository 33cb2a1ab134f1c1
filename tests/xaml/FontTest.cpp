#include "tests/xaml/XamlTestSupport.h"

#include "runtime/xaml/FontFamily.h"
#include "runtime/xaml/TextBlock.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>

namespace XamlTests {
namespace {

using Runtime::Xaml::Control;
using Runtime::Xaml::FontFamily;
using Runtime::Xaml::TextBlock;
using Runtime::Xaml::UserControl;

class FontTest : public XamlTest {};

// The package's fonts are built with the Assets folder, which core-only builds leave out.
#ifdef MIMBLET_THEME_FONTS
#define SKIP_WITHOUT_THEME_FONTS()
#else
#define SKIP_WITHOUT_THEME_FONTS() GTEST_SKIP() << "no theme fonts in core-only builds"
#endif

// The theme's addresses name files of the package under the theme's own names and a
// family that the shipped face does not carry: the shipped condensed face stands in,
// with each file's weight, and really is the face that Qt draws with.
TEST_F(FontTest, ThemeAddresses_ResolveToTheShippedCondensedFace)
{
    SKIP_WITHOUT_THEME_FONTS();
    const struct {
        const char* address;
        int weight;
    } cases[] = {
        {"ms-appx:///Assets/Fonts/ExpresswayCdSemiBold.ttf#Expressway", QFont::Medium},
        {"/Assets/Fonts/ExpresswayCdBold.ttf#Expressway", QFont::Bold},
        {"ms-appx:///Assets/Fonts/ExpresswayCdExtraBold.ttf#Expressway", QFont::Bold},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const QFont font = FontFamily::Resolve(c.address);
        EXPECT_EQ(font.family(), "Roboto Condensed");
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_EQ(QFontInfo(font).family(), "Roboto Condensed");
    }
}

TEST_F(FontTest, PlainFamiliesAndMissingFiles_LeaveTheNameToTheSystem)
{
    EXPECT_EQ(FontFamily::Resolve("DejaVu Sans").family(), "DejaVu Sans");
    EXPECT_EQ(FontFamily::Resolve("ms-appx:///Assets/Fonts/Missing.ttf#Expressway").family(), "Expressway");
    // Outside the package: refused, not read.
    EXPECT_EQ(FontFamily::Resolve("ms-appx:///../etc/Fonts/x.ttf#Other").family(), "Other");
}

// The theme face is condensed: the same words at the same size are clearly narrower
// than in the fallback face, and they are drawn.
TEST_F(FontTest, ThemeFont_RendersCondensed)
{
    SKIP_WITHOUT_THEME_FONTS();
    auto themed = std::make_shared<TextBlock>();
    themed->SetFontFamily("ms-appx:///Assets/Fonts/ExpresswayCdBold.ttf#Expressway");
    auto fallback = std::make_shared<TextBlock>();
    fallback->SetFontFamily("ms-appx:///Assets/Fonts/Missing.ttf#Expressway");
    for (auto* block : {themed.get(), fallback.get()}) {
        block->SetText("Daily reward ready");
        block->SetFontSize(40);
        Runtime::Xaml::Element::SetHorizontalAlignment(block, Runtime::Xaml::Element::Start);
        Runtime::Xaml::Element::SetVerticalAlignment(block, Runtime::Xaml::Element::Start);
    }
    Runtime::Xaml::Element::SetMargin(fallback.get(), Runtime::Xaml::Thickness{0, 80, 0, 0});
    Show(themed);
    Show(fallback);
    UpdateLayout();

    ASSERT_GT(fallback->implicitWidth(), 0);
    EXPECT_LT(themed->implicitWidth(), 0.9 * fallback->implicitWidth());
    const QImage shot = Grab();
    SaveScreenshot("theme-font");
    int dark = 0;
    for (int x = 0; x < static_cast<int>(themed->implicitWidth()); ++x)
        for (int y = 0; y < 50; ++y)
            dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 200);
}

// The font Qt draws an element's text in: a control's inner text item's, or a plain text
// item's own.
QFont DrawnFont(const QQuickItem* item)
{
    const auto* control = qobject_cast<const Control*>(item);
    const QQuickItem* text = control && control->Content() ? control->Content() : item;
    return text->property("font").value<QFont>();
}

// Text that names no font is drawn in the application's font: on a page shown before the
// app gives its theme's face as well as on one made after, in the face's weight unless
// the text asks for another; a text that names its family keeps it; and the system's
// face comes back when the app takes its font back.
TEST_F(FontTest, TextNamingNoFont_DrawsInTheApplicationFont)
{
    SKIP_WITHOUT_THEME_FONTS();
    const std::string system = QFontInfo(QGuiApplication::font()).family().toStdString();
    ASSERT_NE(system, "Roboto Condensed");
    auto before = std::make_shared<UserControl>("ms-appx:///Samples/FontPage.xaml");
    Show(before);
    FontFamily::SetApplicationFont("ms-appx:///Assets/Fonts/ExpresswayCdSemiBold.ttf#Expressway");
    auto after = std::make_shared<UserControl>("ms-appx:///Samples/FontPage.xaml");
    Show(after);
    UpdateLayout();

    const auto drawn = [](const Control& page, const char* name) { return DrawnFont(page.GetElement(name)); };
    const auto family = [&](const Control& page, const char* name) {
        return QFontInfo(drawn(page, name)).family().toStdString();
    };
    for (const auto* page : {before.get(), after.get()}) {
        for (const char* name : {"Block", "Bold", "Check", "Button", "Box"})
            EXPECT_EQ(family(*page, name), "Roboto Condensed") << name;
        EXPECT_EQ(drawn(*page, "Block").weight(), QFont::Medium);
        EXPECT_EQ(drawn(*page, "Bold").weight(), QFont::ExtraBold);
        EXPECT_EQ(family(*page, "Named"), "DejaVu Sans");
    }
    EXPECT_EQ(family(*after, "Plain"), "Roboto Condensed");

    FontFamily::SetApplicationFont({});
    for (const char* name : {"Block", "Bold", "Check", "Button", "Box"})
        EXPECT_EQ(family(*after, name), system) << name;
}

} // namespace
} // namespace XamlTests
