// The ads' pictures in the package: each decodes at its size; the offline banner has the
// strip's 6.4 : 1 shape, so it fills the strip undistorted; the labels have clear corners
// on their rounded side and are solid where they join the banner.

#include "tests/assets/AssetFiles.h"
#include "tools/assetgen/AdImageAssets.h"

#include <QImage>

#include <gtest/gtest.h>

namespace AssetTests {
namespace {

QImage Load(const std::string& name)
{
    return QImage(QString::fromStdString((AssetsFolder() / "Ads" / name).string()));
}

TEST(GeneratedAdImages, EveryPictureDecodesInItsShape)
{
    for (const auto& picture : AssetGen::AdImageAssets::All()) {
        SCOPED_TRACE(picture.File);
        EXPECT_EQ(Load(picture.File).size(), picture.Image.size());
    }
    const QImage banner = Load("OfflineBanner.png");
    EXPECT_DOUBLE_EQ(static_cast<double>(banner.width()) / banner.height(), 6.4);
    EXPECT_TRUE(banner.pixelColor(0, 0).alpha() == 255 && banner.pixelColor(banner.width() - 1, banner.height() - 1).alpha() == 255);

    // Hanging below the banner: joined at the top, rounded at the bottom; the other the
    // other way round
    const QImage hanging = Load("ad_label.png");
    const QImage standing = Load("ad_label_top.png");
    EXPECT_EQ(hanging.pixelColor(0, 0).alpha(), standing.pixelColor(0, standing.height() - 1).alpha());
    EXPECT_GT(hanging.pixelColor(0, 0).alpha(), 150);
    EXPECT_EQ(hanging.pixelColor(0, hanging.height() - 1).alpha(), 0);
    EXPECT_EQ(standing.pixelColor(0, 0).alpha(), 0);
}

} // namespace
} // namespace AssetTests
