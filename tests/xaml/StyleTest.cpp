#include "tests/xaml/XamlTestSupport.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/Markup.h"
#include "runtime/xaml/Style.h"
#include "runtime/xaml/ThemeResources.h"

#include <QColor>
#include <QFont>

namespace XamlTests {
namespace {

using namespace Runtime::Xaml;

class StyleTest : public XamlTest {
protected:
    void SetUp() override
    {
        XamlTest::SetUp();
        Style::LoadApplicationResources("Samples/Styles.qml");
    }
    void TearDown() override
    {
        Style::LoadApplicationResources("");
        XamlTest::TearDown();
    }

    static int PixelSize(const QObject* text) { return text->property("font").value<QFont>().pixelSize(); }
    static QColor ColorOf(const QObject* text) { return text->property("color").value<QColor>(); }
};

TEST_F(StyleTest, Restyling_GivesBackWhatTheEarlierStyleReplaced)
{
    auto text = Markup::CreateInline("import QtQuick\nText { color: \"#123456\"; font.pixelSize: 10 }");
    const Style* bigRed = Style::Find(text.get(), "BigRedText");
    ASSERT_NE(bigRed, nullptr);

    Style::Apply(text.get(), bigRed);
    EXPECT_EQ(PixelSize(text.get()), 40) << "from the based-on style";
    EXPECT_EQ(ColorOf(text.get()), QColor("#ff0000"));

    Style::Apply(text.get(), Style::Find(text.get(), "BigText"));
    EXPECT_EQ(ColorOf(text.get()), QColor("#ffffff"));

    Style::Apply(text.get(), nullptr);
    EXPECT_EQ(PixelSize(text.get()), 10);
    EXPECT_EQ(ColorOf(text.get()), QColor("#123456"));
}

TEST_F(StyleTest, Find_PrefersTheNearestResources)
{
    SampleDialog dialog;

    const Style* nearest = Style::Find(dialog.Title, "BigText");
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->Setters().value("font.pixelSize").toInt(), 12) << "the dialog's own style";
    EXPECT_EQ(Style::Find(dialog.Title, "NoSuchStyle"), nullptr);
    EXPECT_EQ(Style::Find(dialog.Title, ""), nullptr);
}

TEST_F(StyleTest, UnknownSetter_IsSkipped)
{
    auto text = Markup::CreateInline("import QtQuick\nText { font.pixelSize: 10 }");
    Style style;
    style.SetSetters({{"font.pixelSize", 22}, {"noSuchProperty", 1}});

    Style::Apply(text.get(), &style);

    EXPECT_EQ(PixelSize(text.get()), 22);
}

TEST_F(StyleTest, ThemeColours_ReachMarkupBindings)
{
    auto& theme = ThemeResources::Instance();
    const QColor before = *theme.Color("DarkAccentThemeColor");
    SampleDialog dialog;
    auto* panel = dialog.GetElement<Grid>("PopupMain");
    EXPECT_EQ(panel->Background(), before);

    EXPECT_TRUE(theme.SetColor("DarkAccentThemeColor", QColor(10, 20, 30)));
    EXPECT_EQ(panel->Background(), QColor(10, 20, 30));
    EXPECT_FALSE(theme.SetColor("NoSuchColor", Qt::red));
    theme.SetColor("DarkAccentThemeColor", before);
}

TEST_F(StyleTest, Setters_ReachTheLayoutPropertiesAndTheTemplate)
{
    auto scene = Markup::CreateInline(R"(
import QtQuick
import Runtime.Xaml 1.0
XGrid {
    rows: ["*", "*"]
    XStyle { key: "Moved"; setters: ({ "Xaml.row": 1, "Xaml.margin": 10, "Xaml.horizontalAlignment": Xaml.End }) }
    XStyle { key: "Alternative"; setters: ({ "template": "Samples/AltButton.qml" }) }
    Rectangle { objectName: "box"; width: 50; color: "red" }
})");
    std::shared_ptr<QQuickItem> grid(qobject_cast<QQuickItem*>(scene.release()));
    Show(grid);
    auto* box = grid->findChild<QQuickItem*>("box");

    Style::Apply(box, Style::Find(box, "Moved"));
    UpdateLayout();
    EXPECT_EQ(QRectF(box->position(), box->size()), QRectF(DefaultWidth - 60, DefaultHeight / 2 + 10, 50, DefaultHeight / 2 - 20));
    Style::Apply(box, nullptr);
    UpdateLayout();
    EXPECT_EQ(box->position(), QPointF((DefaultWidth - 50) / 2, 0)) << "back in its own row, unmargined, its own width centred";

    auto button = std::make_shared<SampleButton>();
    Element::AppendChild(grid.get(), button);
    ASSERT_NE(button->Label, nullptr);
    Style::Apply(button.get(), Style::Find(grid.get(), "Alternative"));
    EXPECT_EQ(button->Applied, 2);
    EXPECT_EQ(button->Label, nullptr) << "the alternative template has no label";
    Style::Apply(button.get(), nullptr);
    EXPECT_NE(button->Label, nullptr) << "the default template again";
}

// A styled width and height stay the element's own whatever its content asks for: a
// picture that keeps its aspect reports the height its width gives it, so a button laid out
// once while collapsed could otherwise show its styled height as its natural one, be
// stretched to its row and then follow its picture's size.
TEST_F(StyleTest, StyledSize_StaysWhenTheContentAsksForTheSameOrMore)
{
    auto scene = Markup::CreateInline(R"(
import QtQuick
import Runtime.Xaml 1.0
XGrid {
    rows: ["Auto", "*"]
    columns: ["Auto", "Auto"]
    XStyle { key: "Small"; setters: ({ "width": 40, "height": 40 }) }
    Item { objectName: "tall"; Xaml.column: 1; width: 58; height: 58 }
})");
    std::shared_ptr<QQuickItem> row(qobject_cast<QQuickItem*>(scene.release()));
    Show(row);
    auto button = std::make_shared<QQuickItem>();
    Style::Apply(button.get(), Style::Find(row.get(), "Small"));
    Element::SetVisibility(button.get(), Visibility::Collapsed);
    Element::AppendChild(row.get(), button);
    UpdateLayout();

    // Given a content that asks for the styled height while collapsed, when the button shows
    button->setImplicitWidth(128);
    button->setImplicitHeight(40);
    Element::SetVisibility(button.get(), Visibility::Visible);
    UpdateLayout();
    // and later asks for its picture's size
    button->setImplicitHeight(128);
    UpdateLayout();

    // Then it keeps its styled size, centred in the row its neighbour sets
    EXPECT_EQ(QRectF(button->position(), button->size()), QRectF(0, 9, 40, 40));
    EXPECT_EQ(row->implicitHeight(), 58);

    // A style without a size gives the length back to the panel and the content
    Style::Apply(button.get(), nullptr);
    UpdateLayout();
    EXPECT_EQ(button->height(), 128);
}

} // namespace
} // namespace XamlTests
