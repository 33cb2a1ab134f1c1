#include "tests/xaml/XamlTestSupport.h"

#include "runtime/xaml/Element.h"

#include <QColor>
#include <QImage>

namespace XamlTests {
namespace {

class ScreenshotTest : public XamlTest {};

// Renders the sample dialog offscreen at a desktop and a phone size; with
// MIMBLET_SCREENSHOT_DIR set the pictures are kept for a person to look at.
TEST_F(ScreenshotTest, SampleDialog_RendersOffscreen)
{
    auto dialog = std::make_shared<SampleDialog>();
    Show(dialog);

    const QImage desktop = Grab();
    SaveScreenshot("sample-dialog-desktop");
    auto* first = dialog->GetElement("FirstButton");
    const QPoint inFirst = first->mapToScene({first->width() / 2, first->height() / 2}).toPoint();
    ASSERT_FALSE(desktop.isNull());
    EXPECT_EQ(QColor(desktop.pixel(inFirst)), QColor("#d04040"));

    Resize(400, 600);
    dialog->GoToState("Dimmed", false);
    EXPECT_FALSE(Grab().isNull());
    SaveScreenshot("sample-dialog-phone");

    Runtime::Xaml::Element::SetFlowDirection(dialog.get(), Runtime::Xaml::FlowDirection::RightToLeft);
    const QImage mirrored = Grab();
    SaveScreenshot("sample-dialog-rtl");
    const QPoint inFirstMirrored = first->mapToScene({first->width() / 2, first->height() / 2}).toPoint();
    EXPECT_GT(inFirstMirrored.x(), 200) << "the first button on the right";
    EXPECT_EQ(QColor(mirrored.pixel(inFirstMirrored)), QColor("#d04040"));
}

} // namespace
} // namespace XamlTests
