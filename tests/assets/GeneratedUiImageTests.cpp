// The pictures of the UI controls: each decodes, and each nine-patch parses to the
// stretching bands and content area its controls expect.

#include "platform/UI/NinePatch.h"
#include "tests/assets/AssetFiles.h"
#include "tools/assetgen/UiImageAssets.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace AssetTests {
namespace {

using Thickness = Runtime::Xaml::Thickness;

// Decodes a picture from the UI assets folder through QImage. A missing or undecodable file
// records a failure but still returns the null image, so a loop over pictures goes on to the next
// one.
std::shared_ptr<QImage> LoadUiImage(const std::string& name)
{
    auto image = std::make_shared<QImage>(QString::fromStdString((AssetsFolder() / "UI" / name).string()));
    EXPECT_FALSE(image->isNull()) << name;
    return image;
}

TEST(GeneratedUiImages, EveryPictureDecodes)
{
    for (const auto& picture : AssetGen::UiImageAssets::All()) {
        SCOPED_TRACE(picture.File);
        // The written file must decode to the same size as the image the generator holds in
        // memory, which catches truncated or wrongly encoded output.
        EXPECT_EQ(LoadUiImage(picture.File)->size(), picture.Image.size());
    }
}

TEST(GeneratedUiImages, NinePatchesParseToTheirBands)
{
    struct Case {
        const char* file;
        QSize cropped;
        Thickness stretching;
        Thickness padding;   // the parser counts the right edge's start two back
    };
    const Case cases[] = {
        {"dialog_background.9.png", {64, 64}, {16, 16, 16, 16}, {12, 11, 12, 12}},
        {"button_background.9.png", {64, 48}, {22, 22, 22, 22}, {16, 5, 16, 8}},
        {"button_background_pressed.9.png", {64, 48}, {22, 22, 22, 22}, {16, 7, 16, 6}},
        {"counter_background.9.png", {48, 40}, {20, 18, 20, 18}, {14, 3, 14, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The NinePatch takes shared ownership of the decoded image and reads its marker border.
        // The cropped bitmap, stretching bands and padding are then compared with the figures each
        // control is laid out with.
        const Veltrix::UI::NinePatch patch(LoadUiImage(c.file));
        EXPECT_TRUE(patch.IsNinePatch());
        EXPECT_EQ(patch.Bitmap()->size(), c.cropped);
        EXPECT_EQ(patch.Stretching(), c.stretching);
        EXPECT_EQ(patch.Padding(), c.padding);
    }
}

TEST(GeneratedUiImages, MarkersAreExactBlackOnAnOtherwiseClearBorder)
{
    // An 8 x 8 source with stretching 2 and padding 1 on every side is enough to place markers.
    // The source pixels are left uninitialised, so the test only examines the top border row the
    // generator writes.
    const QImage image = AssetGen::UiImageAssets::NinePatch(QImage(8, 8, QImage::Format_ARGB32_Premultiplied), {2, 2, 2, 2}, {1, 1, 1, 1});
    for (int x = 0; x < image.width(); ++x) {
        const QRgb top = image.pixel(x, 0);
        EXPECT_TRUE(top == qRgba(0, 0, 0, 255) || qAlpha(top) == 0) << x;
    }
    // Every top-row pixel must be opaque black or fully transparent. Here x 3 is black and x 2 is
    // clear, so the band's first marker is at neither neighbouring position.
    EXPECT_EQ(image.pixel(3, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(qAlpha(image.pixel(2, 0)), 0);
}

} // namespace
} // namespace AssetTests
