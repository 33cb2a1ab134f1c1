/*
 * Tests NinePatch, which reads marker pixels on a picture's one-pixel border to split the inside
 * into nine regions with padding and to stretch it to a requested size. Also tests ImageUtils'
 * cache of nine-patch pictures loaded from the package folder. The 12 x 12 fixture colours each
 * inner pixel by the region it belongs to, so every pixel of a stretched result can be checked
 * against the region it came from. A picture without markers stays a plain picture, border
 * included. Malformed marker layouts must keep every region inside the bitmap.
 */
#include "platform/UI/NinePatch.h"
#include "platform/Utils/ImageUtils.h"
#include "runtime/storage/StorageRoots.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

using Veltrix::UI::NinePatch;
using Veltrix::Utils::ImageUtils;
using Thickness = Runtime::Xaml::Thickness;

namespace {

// Opaque black is the marker colour.
const QRgb Marker = qRgba(0, 0, 0, 255);

// The colour of the inner pixel (x, y) of the 12 x 12 fixture: one colour per region of
// the 3 + 4 + 3 split, so a stretched picture shows which region each pixel came from.
QRgb RegionColor(int column, int row) { return qRgba(40 + 80 * column, 40 + 80 * row, 120, 255); }
// Inner index 0..9 maps to bands 0 (0-2), 1 (3-6) and 2 (7-9). For example, inner 5 is band 1.
int Band(int inner) { return inner < 3 ? 0 : inner < 7 ? 1 : 2; }

struct Markers {
    // By default only the top and left markers, which define the stretchable band, are drawn.
    bool top = true, left = true, bottom = false, right = false;
};

// 12 x 12: a border of transparent pixels with markers at 4..7 on the edges asked for,
// and the 10 x 10 inside coloured by region.
std::shared_ptr<QImage> Fixture(Markers markers)
{
    // The transparent fill leaves every border pixel that is not a marker fully clear.
    auto image = std::make_shared<QImage>(12, 12, QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::transparent);
    for (int y = 1; y <= 10; ++y)
        for (int x = 1; x <= 10; ++x)
            image->setPixel(x, y, RegionColor(Band(x - 1), Band(y - 1)));
    // Border positions 4..7 sit over inner pixels 3..6, exactly the middle band.
    for (int i = 4; i <= 7; ++i) {
        if (markers.top) image->setPixel(i, 0, Marker);
        if (markers.left) image->setPixel(0, i, Marker);
        if (markers.bottom) image->setPixel(i, 11, Marker);
        if (markers.right) image->setPixel(11, i, Marker);
    }
    return image;
}

TEST(NinePatchTest, MarkersGiveRegionsPaddingCropAndStretching)
{
    struct Case {
        const char* name;
        Markers markers;
        bool isNinePatch;
        QSize bitmap;
        QRectF topLeft, middleCenter, bottomRight;
        Thickness padding, stretching;
    };
    // With markers, the border is cut off, leaving a 10 x 10 bitmap split into 3 x 3 corners
    // around a 4 x 4 middle. With no marker, the whole 12 x 12 is one middle region with zero
    // padding and stretching.
    const Case cases[] = {
        {"top and left", {}, true, {10, 10}, {0, 0, 3, 3}, {3, 3, 4, 4}, {7, 7, 3, 3}, {0, 0, 0, 0}, {3, 3, 3, 3}},
        // The right edge's start counts two back: first marker row 4 gives 2.
        {"with right", {true, true, false, true}, true, {10, 10}, {0, 0, 3, 3}, {3, 3, 4, 4}, {7, 7, 3, 3}, {0, 2, 0, 3}, {3, 3, 3, 3}},
        {"with bottom", {true, true, true, false}, true, {10, 10}, {0, 0, 3, 3}, {3, 3, 4, 4}, {7, 7, 3, 3}, {3, 0, 3, 0}, {3, 3, 3, 3}},
        // The left edge's open run spans the whole edge: the middle row ends at the picture.
        {"top only", {true, false, false, false}, true, {10, 10}, {0, 0, 3, 0}, {3, 0, 4, 10}, {7, 10, 3, 0}, {0, 0, 0, 0}, {3, 0, 3, 0}},
        {"none", {false, false, false, false}, false, {12, 12}, {}, {0, 0, 12, 12}, {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NinePatch patch(Fixture(c.markers));
        EXPECT_EQ(patch.IsNinePatch(), c.isNinePatch);
        EXPECT_EQ(patch.Bitmap()->size(), c.bitmap);
        EXPECT_EQ(patch.TopLeft(), c.topLeft);
        EXPECT_EQ(patch.MiddleCenter(), c.middleCenter);
        EXPECT_EQ(patch.BottomRight(), c.bottomRight);
        EXPECT_EQ(patch.Padding(), c.padding);
        EXPECT_EQ(patch.Stretching(), c.stretching);
    }
}

TEST(NinePatchTest, StretchingKeepsCornersAndFillsTheBands)
{
    const NinePatch patch(Fixture({}));
    const QImage stretched = *patch.Create9Patch(30, 20);
    ASSERT_EQ(stretched.size(), QSize(30, 20));

    // Column and row of each output pixel: corners 3 wide, the middle 24 x 14.
    auto band = [](int at, int size) { return at < 3 ? 0 : at < size - 3 ? 1 : 2; };
    // Each output pixel is checked. For example, x = 27 in a 30-wide result satisfies 27 >= 30 -
    // 3, so it must carry column 2's colour, red 200.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(stretched.pixel(x, y), RegionColor(band(x, 30), band(y, 20))) << x << "," << y;
}

TEST(NinePatchTest, NeverShrinksBelowItsPicture)
{
    const NinePatch patch(Fixture({}));
    // Sizes below the 10 x 10 bitmap are raised to it: 5 x 5 becomes 10 x 10, and a height of 4
    // becomes 10. A width of 40 is kept.
    EXPECT_EQ(patch.Create9Patch(5, 5)->size(), QSize(10, 10));
    EXPECT_EQ(patch.TrueWidth(40), 40);
    EXPECT_EQ(patch.TrueHeight(4), 10);
}

TEST(NinePatchTest, APictureWithoutMarkersStretchesWhole)
{
    const NinePatch patch(Fixture({false, false, false, false}));
    const QImage stretched = *patch.Create9Patch(24, 24);
    EXPECT_EQ(stretched.pixel(0, 0), qRgba(0, 0, 0, 0)) << "the border is part of the picture";
    // Scaling 12 to 24 maps output 12 to source 6 (inner 5, band 1) and output 20 to source 10
    // (inner 9, band 2).
    EXPECT_EQ(stretched.pixel(12, 12), RegionColor(1, 1));
    EXPECT_EQ(stretched.pixel(20, 20), RegionColor(2, 2));
}

TEST(NinePatchTest, AnUnreadablePictureIsEmpty)
{
    // With no picture, the result is not a nine-patch, and stretching returns exactly the asked
    // size rather than raising it.
    const NinePatch patch(std::shared_ptr<QImage>{});
    EXPECT_FALSE(patch.IsNinePatch());
    EXPECT_EQ(patch.Create9Patch(4, 3)->size(), QSize(4, 3));
}

// Pictures whose markers are cut short or cover a whole edge: every region stays inside
// the picture it addresses, and stretching them neither crashes nor reads outside it.
TEST(NinePatchTest, HostileMarkersKeepEveryRegionInsideThePicture)
{
    struct Case {
        const char* name;
        QSize size;
        std::function<void(QImage&)> paint;
    };
    // Fully black tiny pictures mark every border pixel. Other cases close a run on one edge while
    // the other edge's run is open or absent, on sides as small as two pixels.
    const Case cases[] = {
        {"1x1 black", {1, 1}, [](QImage& i) { i.fill(Marker); }},
        {"2x2 black", {2, 2}, [](QImage& i) { i.fill(Marker); }},
        {"3x3 black", {3, 3}, [](QImage& i) { i.fill(Marker); }},
        {"left run closed, top run open", {12, 12},
         [](QImage& i) {
             // This top run starts at 3 and never ends before the picture's edge.
             for (int n = 3; n < 12; ++n) i.setPixel(n, 0, Marker);
             for (int n = 4; n < 8; ++n) i.setPixel(0, n, Marker);
         }},
        {"left run closed, no top run", {12, 12},
         [](QImage& i) {
             for (int n = 4; n < 8; ++n) i.setPixel(0, n, Marker);
         }},
        {"2 wide, left run closed", {2, 5}, [](QImage& i) { i.setPixel(0, 1, Marker); }},
        {"5 high, top run closed", {5, 2}, [](QImage& i) { i.setPixel(1, 0, Marker); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An opaque fill that is not the marker colour leaves only the painted pixels as markers.
        auto image = std::make_shared<QImage>(c.size, QImage::Format_ARGB32);
        image->fill(qRgba(200, 100, 50, 255));
        c.paint(*image);
        const NinePatch patch(image);
        // Bounds come from the bitmap after any border has been cut off.
        const QRectF bounds(QPointF(0, 0), QSizeF(patch.Bitmap()->size()));
        for (const QRectF& region : {patch.TopLeft(), patch.TopCenter(), patch.TopRight(), patch.MiddleLeft(),
                                     patch.MiddleCenter(), patch.MiddleRight(), patch.BottomLeft(),
                                     patch.BottomCenter(), patch.BottomRight()}) {
            EXPECT_GE(region.width(), 0);
            EXPECT_GE(region.height(), 0);
            EXPECT_GE(region.left(), 0);
            EXPECT_GE(region.top(), 0);
            EXPECT_LE(region.right(), bounds.right()) << region.x() << "," << region.width();
            EXPECT_LE(region.bottom(), bounds.bottom()) << region.y() << "," << region.height();
        }
        const auto stretched = patch.Create9Patch(30, 20);
        // The stretched result must match what TrueWidth and TrueHeight report for the request.
        EXPECT_EQ(stretched->size(), QSize(patch.TrueWidth(30), patch.TrueHeight(20)));
    }
}

// Points the package folder at a temporary directory and writes the fixture there as
// Assets/panel.9.png, so the ms-appx URI finds it. All image caches are cleared before and after,
// so tests share no entries.
class NinePatchCacheTest : public ::testing::Test {
protected:
    NinePatchCacheTest()
    {
        Runtime::StorageRoots::SetPackageFolder(m_package.path().toStdString());
        std::filesystem::create_directories(std::filesystem::path(m_package.path().toStdString()) / "Assets");
        Fixture({})->save(m_package.path() + "/Assets/panel.9.png");
        ImageUtils::ClearImageCache(true, true, true, true);
    }
    ~NinePatchCacheTest() override
    {
        ImageUtils::ClearImageCache(true, true, true, true);
        Runtime::StorageRoots::SetPackageFolder({});
    }
    static constexpr const char* Panel = "ms-appx:///Assets/panel.9.png";
    QTemporaryDir m_package;
};

TEST_F(NinePatchCacheTest, SharesOnePerPictureTintAndSize)
{
    const auto plain = ImageUtils::GetNinePatchBitmap(Panel);
    ASSERT_TRUE(plain);
    // A white tint returns the very same cached object as no tint.
    EXPECT_EQ(ImageUtils::GetNinePatchBitmap(Panel, Qt::white), plain);
    const auto dark = ImageUtils::GetNinePatchBitmap(Panel, QColor(0, 0, 0, 128));
    EXPECT_NE(dark, plain);
    // The bitmap's pixel (0, 0) is an opaque inner pixel, so a tint with alpha 128 leaves alpha
    // near 128.
    EXPECT_NEAR(qAlpha(dark->Bitmap()->pixel(0, 0)), 128, 1) << "the tint multiplies alpha";
    EXPECT_TRUE(dark->IsNinePatch()) << "markers are read before tinting";

    const auto wide = ImageUtils::CreateImageFromNinePatch(Panel, 30, 20);
    // Stretched images are cached per size: the same 30 x 20 request shares one object, while 31 x
    // 20 gets another.
    EXPECT_EQ(ImageUtils::CreateImageFromNinePatch(Panel, 30, 20), wide);
    EXPECT_NE(ImageUtils::CreateImageFromNinePatch(Panel, 31, 20), wide);
    EXPECT_EQ(wide->size(), QSize(30, 20));

    // Setting only the middle two flags drops both the cached nine-patches and the stretched
    // images, so the next calls build new objects.
    ImageUtils::ClearImageCache(false, true, true, false);
    EXPECT_NE(ImageUtils::GetNinePatchBitmap(Panel), plain);
    EXPECT_NE(ImageUtils::CreateImageFromNinePatch(Panel, 30, 20), wide);

    // A picture that cannot be loaded yields nullptr rather than an empty nine-patch.
    EXPECT_EQ(ImageUtils::GetNinePatchBitmap("ms-appx:///Assets/missing.9.png"), nullptr);
}

} // namespace
