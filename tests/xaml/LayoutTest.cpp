/*
 * Tests for the layout side of the XAML runtime: GridLength parsing, star, auto and pixel grid
 * tracks, stack panels, alignment and margins, flow direction, render transforms, Viewbox scaling,
 * canvas placement and ScrollViewer clamping. Most tests build a panel in code, parent plain
 * QQuickItems to it and call UpdateLayout before reading positions, sizes and track lengths. Tests
 * that need a window, markup or events use the XamlTest fixture's Show and UpdateLayout. The
 * scene-wide UpdateLayout reaches every shown item, while a panel's own UpdateLayout lays out just
 * that panel.
 */
#include "tests/xaml/XamlTestSupport.h"

#include "runtime/Exceptions.h"
#include "runtime/xaml/Canvas.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/ImageProvider.h"
#include "runtime/xaml/ImageSource.h"
#include "runtime/xaml/Markup.h"
#include "runtime/xaml/RenderTransform.h"
#include "runtime/xaml/ScrollViewer.h"
#include "runtime/xaml/StackPanel.h"
#include "runtime/xaml/Viewbox.h"

#include <gmock/gmock.h>

namespace XamlTests {
namespace {

using namespace Runtime::Xaml;
using ::testing::DoubleNear;
using ::testing::ElementsAre;

// Gives only an implicit size, so the item's width and height stay 0 until a panel's layout pass
// sizes it, unless a test sets them itself.
std::shared_ptr<QQuickItem> Block(double implicitWidth, double implicitHeight)
{
    auto item = std::make_shared<QQuickItem>();
    item->setImplicitWidth(implicitWidth);
    item->setImplicitHeight(implicitHeight);
    return item;
}

TEST(GridLengthTest, Parse_ReadsMarkupTexts)
{
    EXPECT_EQ(GridLength::Parse("Auto"), GridLength::Auto());
    // Surrounding spaces and letter case are both tolerated.
    EXPECT_EQ(GridLength::Parse(" auto "), GridLength::Auto());
    EXPECT_EQ(GridLength::Parse("*"), GridLength::Star());
    EXPECT_EQ(GridLength::Parse("2.5*"), GridLength::Star(2.5));
    EXPECT_EQ(GridLength::Parse("40"), GridLength::Pixels(40));
    // Empty text, words, negative lengths, doubled or leading stars and unit suffixes are all
    // rejected with ArgumentException; the streamed text names the failing case.
    for (const char* bad : {"", "abc", "-3", "2**", "*2", "40px"})
        EXPECT_THROW(GridLength::Parse(bad), Runtime::ArgumentException) << bad;
}

class LayoutTest : public XamlTest {};

TEST_F(LayoutTest, StarGrid_SharesWhatPixelAndAutoTracksLeave)
{
    Grid grid;
    grid.setSize({400, 300});
    // 400 minus the 100 pixel column leaves 300, which the 1* and 2* columns split 100 and 200.
    grid.SetColumnDefinitions({GridLength::Pixels(100), GridLength::Star(), GridLength::Star(2)});
    // The auto row takes the header's implicit height, 40, and the star row gets the remaining
    // 260.
    grid.SetRowDefinitions({GridLength::Auto(), GridLength::Star()});
    auto header = Block(10, 40);
    auto body = Block(10, 10);
    header->setParentItem(&grid);
    body->setParentItem(&grid);
    Grid::SetColumnSpan(header.get(), 2);
    Grid::SetRow(body.get(), 1);
    Grid::SetColumn(body.get(), 2);
    // The body's slot is column 2 (x 200, width 200) and row 1 (y 40, height 260), so the 5 margin
    // gives 205, 45, 190, 250.
    Element::SetMargin(body.get(), {5, 5, 5, 5});

    grid.UpdateLayout();

    // The star widths are compared with a tolerance because they come out of a division of the
    // remaining space.
    EXPECT_THAT(grid.ActualColumnWidths(), ElementsAre(100, DoubleNear(100, 1e-9), DoubleNear(200, 1e-9)));
    EXPECT_THAT(grid.ActualRowHeights(), ElementsAre(40, 260));
    EXPECT_EQ(QRectF(header->position(), header->size()), QRectF(0, 0, 200, 40));
    EXPECT_EQ(QRectF(body->position(), body->size()), QRectF(205, 45, 190, 250));
}

// A wide child across auto and star columns leaves the auto columns their own children's
// widths: the star columns take what the grid has left.
TEST_F(LayoutTest, SpanAcrossStarColumns_LeavesTheAutoColumnsTheirSize)
{
    Grid grid;
    grid.setSize({320, 100});
    grid.SetColumnDefinitions({GridLength::Auto(), GridLength::Star(), GridLength::Star(), GridLength::Auto()});
    // The 300 wide child spans all four columns but must not widen the two 64 wide auto columns.
    auto left = Block(64, 64), right = Block(64, 64), across = Block(300, 20);
    for (const auto& item : {left, right, across})
        item->setParentItem(&grid);
    Grid::SetColumn(right.get(), 3);
    Grid::SetColumnSpan(across.get(), 4);

    grid.UpdateLayout();

    // 320 minus the two 64 auto columns leaves 192, split 96 and 96 between the stars.
    EXPECT_THAT(grid.ActualColumnWidths(), ElementsAre(64, 96, 96, 64));
    // The right block's column starts at 64 + 96 + 96 = 256.
    EXPECT_EQ(right->position(), QPointF(256, 0));
}

TEST_F(LayoutTest, Grid_ColumnsAddedAtRunTimeAreEqual_AndCollapsedChildrenTakeNoSpace)
{
    auto dialog = std::make_shared<SampleDialog>();
    Show(dialog);
    Grid& buttons = *dialog->Buttons;

    // Clearing first means the grid holds exactly the four columns added below.
    buttons.SetColumnDefinitions({});
    for (int i = 0; i < 4; ++i)
        buttons.AddColumnDefinition(GridLength::Star());
    UpdateLayout();
    const auto widths = buttons.ActualColumnWidths();
    ASSERT_EQ(widths.size(), 4u);
    // Four equal star columns: the first and last are the same width and together they fill the
    // grid.
    EXPECT_DOUBLE_EQ(widths[0], widths[3]);
    EXPECT_DOUBLE_EQ(widths[0] * 4, buttons.width());

    auto* panel = dialog->GetElement<Grid>("PopupMain");
    const double titleRow = panel->ActualRowHeights()[0];
    EXPECT_GT(titleRow, 0);
    Element::SetVisibility(dialog->Title, Visibility::Collapsed);
    UpdateLayout();
    // The title's auto row only has height while the title is visible.
    EXPECT_EQ(panel->ActualRowHeights()[0], 0) << "an auto row of a collapsed element";
}

// Without a set size the grid reports its content's size as its implicit size.
TEST_F(LayoutTest, UnsizedGrid_AsksForItsContentSize)
{
    Grid grid;
    grid.SetColumnDefinitions({GridLength::Pixels(30), GridLength::Auto(), GridLength::Star(2)});
    auto a = Block(50, 10), b = Block(20, 70);
    a->setParentItem(&grid);
    b->setParentItem(&grid);
    Grid::SetColumn(a.get(), 1);
    Grid::SetColumn(b.get(), 2);

    grid.UpdateLayout();

    // The star column measures to its child's 20 here, since the unsized grid has no space left
    // over to share; 30 + 50 + 20 = 100.
    EXPECT_EQ(grid.implicitWidth(), 30 + 50 + 20);
    // The height is the tallest child's, b at 70.
    EXPECT_EQ(grid.implicitHeight(), 70);
}

TEST_F(LayoutTest, StackPanel_StacksAndSwitchesOrientation)
{
    StackPanel stack;
    stack.setSize({100, 100});
    auto a = Block(10, 20), b = Block(30, 40);
    // An explicit size is given as well, so the stretch and the End alignment below are judged
    // against a known child size.
    a->setSize({10, 20});
    b->setSize({30, 40});
    a->setParentItem(&stack);
    b->setParentItem(&stack);
    Element::SetHorizontalAlignment(b.get(), Element::End);

    stack.UpdateLayout();
    // A child with the default alignment is stretched across the vertical stack's 100 width.
    EXPECT_EQ(QRectF(a->position(), a->size()), QRectF(0, 0, 100, 20)) << "stretched across";
    // End alignment keeps b's 30 width at 100 - 30 = 70, stacked under a's 20 height.
    EXPECT_EQ(QRectF(b->position(), b->size()), QRectF(70, 20, 30, 40));
    // The stack's implicit height is the sum of its children's heights, 20 + 40.
    EXPECT_EQ(stack.implicitHeight(), 60);

    stack.SetOrientation(StackPanel::Horizontal);
    stack.UpdateLayout();
    // In a horizontal stack b follows right after a.
    EXPECT_EQ(b->position().x(), a->width());
}

TEST_F(LayoutTest, UnstretchedChildren_TakeTheirNewSizeAtEveryPass)
{
    // Every image name resolves to a 40 x 30 picture, which fixes the picture's size in the checks
    // below; the resolver is cleared at the end of the test.
    ImageProvider::SetResolver([](const std::string&) { return QImage(40, 30, QImage::Format_ARGB32_Premultiplied); });
    auto scene = Markup::CreateInline(R"(
import QtQuick
import Runtime.Xaml 1.0
XGrid {
    rows: ["Auto", "Auto"]
    Text { objectName: "text"; text: "ab"; Xaml.horizontalAlignment: Xaml.Center }
    Image { objectName: "picture"; Xaml.row: 1; Xaml.horizontalAlignment: Xaml.End }
})");
    std::shared_ptr<QQuickItem> grid(qobject_cast<QQuickItem*>(scene.release()));
    Show(grid);
    auto* text = grid->findChild<QQuickItem*>("text");
    auto* picture = grid->findChild<QQuickItem*>("picture");
    const double shortWidth = text->width();
    // The image has no source yet, so its row holds nothing and it has no size.
    EXPECT_EQ(picture->size(), QSizeF(0, 0));

    text->setProperty("text", "a much longer text than before");
    ImageSource::Set(picture, "late.png");
    // Both children change their natural size after the first pass; this pass must resize them
    // rather than keep the earlier size.
    UpdateLayout();

    EXPECT_GT(text->width(), shortWidth * 4);
    // Centred alignment places the new width at half of the space left beside it.
    EXPECT_DOUBLE_EQ(text->x(), (DefaultWidth - text->width()) / 2) << "still centred";
    // End alignment puts the 40 wide picture against the right edge, in the row below the text's
    // auto row.
    EXPECT_EQ(QRectF(picture->position(), picture->size()), QRectF(DefaultWidth - 40, text->height(), 40, 30));
    ImageProvider::SetResolver({});
}

TEST_F(LayoutTest, SizeSetInCode_StaysWhenItEqualsTheStretchedSize)
{
    // A grid whose content asks for 100 x 50, first stretched over a 400 x 300 grid.
    Grid outer;
    // The outer grid stretches the inner one over its whole 400 x 300 because the inner grid keeps
    // the default alignment.
    outer.setSize({400, 300});
    Grid inner;
    inner.setParentItem(&outer);
    auto content = Block(100, 50);
    content->setParentItem(&inner);
    Element::SetHorizontalAlignment(content.get(), Element::Start);
    Element::SetVerticalAlignment(content.get(), Element::Start);
    outer.UpdateLayout();
    inner.UpdateLayout();
    // The content is aligned to the start, so only stretching makes the inner grid this large.
    ASSERT_EQ(inner.size(), QSizeF(400, 300));

    // Code sizes it to what it already has and centres it: it keeps that size.
    Element::SetSize(&inner, {400, 300});
    Element::SetHorizontalAlignment(&inner, Element::Center);
    Element::SetVerticalAlignment(&inner, Element::Center);
    outer.UpdateLayout();
    // Had the size set in code been replaced by the content's 100 x 50, centring would move the
    // grid off 0, 0.
    EXPECT_EQ(QRectF(inner.position(), inner.size()), QRectF(0, 0, 400, 300));
}

TEST_F(LayoutTest, SizeChangedAndLoaded_FollowTheLayoutPass)
{
    auto grid = std::make_shared<Grid>();
    auto child = Block(30, 20);
    Element::AppendChild(grid.get(), child);
    Element::SetHorizontalAlignment(child.get(), Element::Center);
    Element::SetVerticalAlignment(child.get(), Element::Start);
    std::vector<std::string> seen;
    auto& events = Element::Events(child.get());
    events.SizeChanged.connect([&](QQuickItem*, SizeChangedEventArgs& e) {
        // Records each size change as previous and new size so the order of events can be compared
        // as text.
        seen.push_back("size " + std::to_string(int(e.PreviousSize.width())) + "x" +
                       std::to_string(int(e.PreviousSize.height())) + " to " + std::to_string(int(e.NewSize.width())) +
                       "x" + std::to_string(int(e.NewSize.height())));
    });
    // Records where the child sits when Loaded fires, which shows whether layout has already run
    // by then.
    events.Loaded.connect([&](QQuickItem* e) { seen.push_back("loaded at " + std::to_string(int(e->x()))); });
    int layoutUpdates = 0;
    events.LayoutUpdated.connect([&](QQuickItem*) { ++layoutUpdates; });

    Show(grid);
    // Growing the natural size after the first pass must raise a second SizeChanged.
    child->setImplicitWidth(50);
    child->setImplicitHeight(40);
    UpdateLayout();

    // The first size change comes before Loaded, and Loaded already sees the centred x of the 30
    // wide child.
    EXPECT_THAT(seen, ElementsAre("size 0x0 to 30x20", "loaded at 225", "size 30x20 to 50x40"));
    // At least one LayoutUpdated for each of the two passes.
    EXPECT_GE(layoutUpdates, 2);
}

TEST_F(LayoutTest, RightToLeft_MirrorsGridsStacksAndTextsBelowIt)
{
    auto scene = Markup::CreateInline(R"(
import QtQuick
import Runtime.Xaml 1.0
XGrid {
    columns: ["100", "*"]
    Rectangle { objectName: "first"; color: "red" }
    StackPanel {
        objectName: "stack"; orientation: StackPanel.Horizontal; Xaml.column: 1
        Rectangle { objectName: "a"; width: 30; color: "green" }
        Rectangle { objectName: "b"; width: 40; color: "blue" }
    }
    Text { objectName: "text"; text: "abc"; Xaml.column: 1; Xaml.horizontalAlignment: Xaml.Stretch }
})");
    std::shared_ptr<QQuickItem> grid(qobject_cast<QQuickItem*>(scene.release()));
    Show(grid);
    const auto find = [&](const char* name) { return grid->findChild<QQuickItem*>(name); };
    const auto textAlignment = [&] { return find("text")->property("effectiveHorizontalAlignment").toInt(); };
    // Before mirroring, the text keeps its left alignment.
    EXPECT_EQ(textAlignment(), Qt::AlignLeft);

    Element::SetFlowDirection(grid.get(), Runtime::Xaml::FlowDirection::RightToLeft);
    UpdateLayout();

    // Mirroring puts column 0, 100 wide, against the right edge.
    EXPECT_EQ(find("first")->x(), DefaultWidth - 100) << "the first column on the right";
    EXPECT_EQ(find("stack")->x(), 0);
    // A horizontal stack lays out from its right edge: a's 30 wide slot ends at the stack's width.
    EXPECT_EQ(find("a")->x(), find("stack")->width() - 30) << "the stack begins on the right";
    // b comes next to the left, 30 + 40 = 70 in from the right edge.
    EXPECT_EQ(find("b")->x(), find("stack")->width() - 70);
    EXPECT_EQ(textAlignment(), Qt::AlignRight);
    // b never had a flow direction set; it takes its ancestors' direction.
    EXPECT_TRUE(Element::IsRightToLeft(find("b"))) << "inherited";

    Element::SetFlowDirection(find("stack"), Runtime::Xaml::FlowDirection::LeftToRight);
    UpdateLayout();
    // A flow direction set on the stack overrides the grid's for the stack's children.
    EXPECT_EQ(find("a")->x(), 0) << "a descendant may flow its own way";
}

TEST_F(LayoutTest, NamedDefinitions_AreResizedByName)
{
    Grid grid;
    grid.setSize({100, 300});
    // Rows are given as markup texts: a star row and a 100 pixel row.
    grid.SetRowTexts({"*", "100"});
    // Names are matched by position; the empty name leaves the first row unnamed.
    grid.SetRowNames({"", "BottomRow"});

    EXPECT_EQ(grid.RowDefinition("BottomRow"), GridLength::Pixels(100));
    grid.SetRowDefinition("BottomRow", GridLength::Pixels(0));
    grid.UpdateLayout();
    // With the bottom row at 0, the star row takes the grid's full 300.
    EXPECT_THAT(grid.ActualRowHeights(), ElementsAre(300, 0));
    // The empty name does not find the unnamed row; lookup by name throws instead.
    EXPECT_THROW(grid.SetRowDefinition("", GridLength::Auto()), Runtime::ArgumentException) << "the unnamed row";
    // Row names are not searched among the columns.
    EXPECT_THROW(grid.ColumnDefinition("BottomRow"), Runtime::ArgumentException);
}

TEST_F(LayoutTest, Rotation_TurnsAboutItsCentre)
{
    auto element = Block(100, 50);
    Show(element);
    // The size is set because an item created by Block keeps a zero size until laid out.
    element->setSize({100, 50});

    // Turns 90 degrees about the point (50, 25), the middle of the 100 x 50 element.
    auto rotation = RenderTransform::SetRotation(element.get(), 90, 50, 25);

    const QPointF centre = element->mapToScene({50, 25});
    const QPointF corner = element->mapToScene({0, 0}) - centre;
    // The corner starts at (-50, -25) from the centre; a 90 degree turn in y-down coordinates maps
    // (x, y) to (-y, x), giving (25, -50).
    EXPECT_NEAR(corner.x(), 25, 1e-9) << "the top left corner turned to the top right";
    EXPECT_NEAR(corner.y(), -50, 1e-9);
    rotation.SetAngle(0);
    // With the angle back to 0 the corner is again 50 left and 25 above the centre.
    EXPECT_EQ(element->mapToScene({0, 0}) - element->mapToScene({50, 25}), QPointF(-50, -25));
}

TEST_F(LayoutTest, Viewbox_ScalesItsChildToFit)
{
    Viewbox box;
    box.setSize({300, 100});
    auto child = Block(200, 200);
    child->setParentItem(&box);

    box.UpdateLayout();
    // The uniform fit scale is the smaller of 300/200 and 100/200, so 0.5.
    EXPECT_DOUBLE_EQ(box.ChildScale(), 0.5);
    // The scaled child is 100 x 100; centring it in the 300 wide box puts it at (300 - 100) / 2 =
    // 100.
    EXPECT_EQ(child->position(), QPointF(100, 0)) << "centred";

    box.SetStretch(Viewbox::None);
    box.UpdateLayout();
    // With no stretch the child keeps its own size.
    EXPECT_DOUBLE_EQ(box.ChildScale(), 1.0);
}

TEST_F(LayoutTest, Viewbox_StretchDirectionLimitsTheScale)
{
    // Given a 200x200 child: a 600x400 box would grow it 2x, a 100x100 box shrink it 0.5x
    const struct {
        // Size of the Viewbox for this case.
        QSizeF box;
        Viewbox::StretchDirection direction;
        // The scale the stretch direction should leave: DownOnly caps growth at 1 and UpOnly
        // floors shrinking at 1.
        double scale;
    } cases[] = {{{600, 400}, Viewbox::Both, 2.0},     {{600, 400}, Viewbox::DownOnly, 1.0},
                 {{600, 400}, Viewbox::UpOnly, 2.0},   {{100, 100}, Viewbox::DownOnly, 0.5},
                 {{100, 100}, Viewbox::UpOnly, 1.0},   {{100, 100}, Viewbox::Both, 0.5}};
    for (const auto& c : cases) {
        Viewbox box;
        box.setSize(c.box);
        auto child = Block(200, 200);
        child->setParentItem(&box);
        box.SetStretchDirection(c.direction);
        box.UpdateLayout();
        // The streamed width and direction name the failing case.
        EXPECT_DOUBLE_EQ(box.ChildScale(), c.scale) << c.box.width() << " " << c.direction;
    }
}

TEST_F(LayoutTest, Canvas_PlacesChildrenAndKeepsTheirRenderTransform)
{
    auto canvas = std::make_shared<QQuickItem>();
    Show(canvas);
    auto child = Block(100, 100);
    Element::AppendChild(canvas.get(), child);
    Canvas::SetLeft(child.get(), 20);
    Canvas::SetTop(child.get(), 30);
    // The child is scaled by 2, then moved 5 to the right.
    RenderTransform::SetScaleThenTranslate(child.get(), 2, 5, 0);

    // The point (10, 10) scales to (20, 20), moves 5 in x, then the canvas places it at left 20
    // and top 30, giving (45, 50).
    EXPECT_EQ(child->mapToScene({10, 10}), QPointF(20 + 20 + 5, 30 + 20)) << "scaled, then moved";
    // Canvas.Left still reads what was set; the transform only changes where the child is drawn.
    EXPECT_EQ(Canvas::GetLeft(child.get()), 20) << "a render transform does not move the layout slot";
}

TEST_F(LayoutTest, ScrollViewer_ClampsChangeViewToTheScrollableRange)
{
    auto object = Markup::CreateInline("import QtQuick\nFlickable { width: 100; height: 100; contentHeight: 250 }");
    ScrollViewer viewer(qobject_cast<QQuickItem*>(object.get()));

    // The scrollable range is content height minus view height: 250 - 100 = 150.
    EXPECT_EQ(viewer.ScrollableHeight(), 150);
    viewer.ChangeView(std::nullopt, 400);
    // A target past the end is clamped to the range's end.
    EXPECT_EQ(viewer.VerticalOffset(), 150);
    viewer.ChangeView(std::nullopt, -5);
    // A negative target is clamped to 0.
    EXPECT_EQ(viewer.VerticalOffset(), 0);
    // Wrapping an item that is not a Flickable throws InvalidOperationException.
    EXPECT_THROW(ScrollViewer(Block(1, 1).get()), Runtime::InvalidOperationException);
}

} // namespace
} // namespace XamlTests
