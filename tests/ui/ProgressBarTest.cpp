/*
 * Checks how ProgressBar and MaskedProgressBar turn a progress value into geometry: a clip
 * rectangle on the fill part, a translation and visibility on the marker, and a translation on the
 * masked bar's picture. Each case builds and shows a bar so layout gives it a size, sets its
 * sources and progress, and reads the named template parts back. After each case the bar is
 * cleared from the fixture's root panel so the next one starts alone.
 */
#include "Parlora/Veltrix/UI/MaskedProgressBar.h"
#include "Parlora/Veltrix/UI/ProgressBar.h"
#include "UiControlsFixture.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/RenderTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace UiTests {
namespace {

using Runtime::Xaml::Element;
using Runtime::Xaml::RenderTransform;
using Veltrix::UI::MaskedProgressBar;
using Veltrix::UI::ProgressBar;

class ProgressBarTest : public UiControlsTest {
protected:
    // The expected clip numbers below are computed against this fixed width and height with Start
    // alignment on both axes. Both pictures are solid 20×20 files, so the fill always has a
    // source.
    std::shared_ptr<ProgressBar> MakeBar(double width, double height)
    {
        auto bar = std::make_shared<ProgressBar>();
        bar->setWidth(width);
        bar->setHeight(height);
        Element::SetHorizontalAlignment(bar.get(), Element::Start);
        Element::SetVerticalAlignment(bar.get(), Element::Start);
        bar->SetBackgroundSource(WriteFilled("back.png", {20, 20}, Qt::gray));
        bar->SetProgressSource(WriteFilled("fill.png", {20, 20}, Qt::green));
        Show(bar);
        return bar;
    }
    static QQuickItem* Part(const ProgressBar& bar, const char* name) { return bar.FindName<QQuickItem>(name); }
};

TEST_F(ProgressBarTest, ClipsTheFillAndMovesTheMarker)
{
    struct Case {
        const char* name;
        QSizeF size;
        bool vertical;
        double progress;
        QRectF clip;
        std::optional<QPointF> marker;   // none: collapsed
    };
    // Worked numbers: a 200-wide bar at 0.25 clips the fill to width 50 and moves the marker to x
    // 50. The vertical bar maps progress only onto 0.1 to 0.9 of its picture, so half progress
    // gives 0.5 × 0.8 × 200 = 80 of height, ending at the bottom (y 120). 1.7 fills the full 200,
    // and NaN gives a zero width.
    const Case cases[] = {
        {"quarter", {200, 20}, false, 0.25, {0, 0, 50, 20}, QPointF(50, 0)},
        {"vertical half", {20, 200}, true, 0.5, {0, 120, 20, 80}, QPointF(0, -80)},
        {"above one", {200, 20}, false, 1.7, {0, 0, 200, 20}, QPointF(200, 0)},
        {"not a number", {200, 20}, false, std::numeric_limits<double>::quiet_NaN(), {0, 0, 0, 20}, std::nullopt},
        {"before the marker", {200, 20}, false, 0.1, {0, 0, 20, 20}, std::nullopt},
        {"after the marker starts", {200, 20}, false, 0.3, {0, 0, 60, 20}, QPointF(60, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = MakeBar(c.size.width(), c.size.height());
        bar->SetVertical(c.vertical);
        bar->ProgressSourceStart = c.vertical ? 0.1f : 0.0f;
        bar->ProgressSourceEnd = c.vertical ? 0.9f : 1.0f;
        // Below 0.2 the marker is collapsed: 0.1 hides it, while 0.3 shows it at 0.3 × 200 = 60.
        bar->MarkerStartVisibility = 0.2f;
        bar->SetMarkerSource(WriteFilled("marker.png", {4, 4}, Qt::red));
        bar->SetProgress(c.progress);

        const auto clip = Element::Clip(Part(*bar, "ProgressElement"));
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->x(), c.clip.x(), 1e-4);
        EXPECT_NEAR(clip->y(), c.clip.y(), 1e-4);
        EXPECT_NEAR(clip->width(), c.clip.width(), 1e-4);
        EXPECT_NEAR(clip->height(), c.clip.height(), 1e-4);
        // Progress() reads back inside 0..1 even after 1.7 or NaN is set.
        EXPECT_GE(bar->Progress(), 0.0);
        EXPECT_LE(bar->Progress(), 1.0);

        QQuickItem* marker = Part(*bar, "MarkerElement");
        if (!c.marker) {
            EXPECT_EQ(Element::GetVisibility(marker), Runtime::Xaml::Visibility::Collapsed);
            // The collapsed path leaves the loop early, so it must clear the root panel itself
            // before the next case's bar is shown.
            Element::ClearChildren(&RootPanel());
            continue;
        }
        EXPECT_EQ(Element::GetVisibility(marker), Runtime::Xaml::Visibility::Visible);
        const auto translate = RenderTransform::Translate(marker);
        EXPECT_NEAR(translate.X(), c.marker->x(), 1e-4);
        EXPECT_NEAR(translate.Y(), c.marker->y(), 1e-4);
        Element::ClearChildren(&RootPanel());
    }
}

// The fill needs both a picture and a size. An unshown bar has zero size, and an empty source
// turns a sized bar's clip back into an empty rectangle.
TEST_F(ProgressBarTest, NoFillWithoutPictureOrSize)
{
    auto bar = std::make_shared<ProgressBar>();
    bar->ApplyTemplate();
    bar->SetProgressSource(WriteFilled("fill.png", {20, 20}, Qt::green));
    bar->SetProgress(0.5);
    EXPECT_EQ(Element::Clip(Part(*bar, "ProgressElement")), QRectF()) << "zero size before layout";

    auto sized = MakeBar(200, 20);
    sized->SetProgress(0.5);
    sized->SetProgressSource("");
    EXPECT_EQ(Element::Clip(Part(*sized, "ProgressElement")), QRectF());
}

// Unlike ProgressBar, MaskedProgressBar keeps an out-of-range progress as given and shows progress
// by sliding its picture.
TEST_F(ProgressBarTest, MaskedBarSlidesItsPictureByTheTheme)
{
    auto bar = std::make_shared<MaskedProgressBar>();
    bar->SetProgressSource(WriteFilled("strip.png", {472, 48}, Qt::blue));
    Show(bar);
    QQuickItem* picture = bar->FindName<QQuickItem>("ProgressImage");
    // At zero progress the 472-wide strip starts shifted left by 236, half its width.
    EXPECT_EQ(RenderTransform::Translate(picture).X(), -236.0);
    EXPECT_EQ(bar->FindName<QQuickItem>("RootElement")->width(), 252.0);
    EXPECT_EQ(bar->FindName<QQuickItem>("ProgressElement")->width(), 242.0);
    EXPECT_EQ(bar->Radius(), 40.0);

    // 1.7 is stored unclamped, yet the picture stops at offset 0. NaN sends it back to the
    // starting offset of -236.
    bar->SetProgress(1.7);
    EXPECT_EQ(bar->Progress(), 1.7);
    EXPECT_EQ(RenderTransform::Translate(picture).X(), 0.0);
    EXPECT_FALSE(bar->FindName<QQuickItem>("PlainFill")->isVisible()) << "no plain bar under the picture";
    bar->SetProgress(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(RenderTransform::Translate(picture).X(), -236.0);
}

} // namespace
} // namespace UiTests
