// The stand-alone banner strip: 40 units high, the offline picture covering it centred;
// only the first address set is shown, and no status change is ever raised.

#include "UiControlsFixture.h"

#include "Parlora/Veltrix/XAML/BannerAdsControl.h"
#include "runtime/xaml/Element.h"

#include <QPainter>

#include <filesystem>

#include <gtest/gtest.h>

namespace UiTests {
namespace {

using Veltrix::XAML::BannerAdsControl;

class BannerAdsControlTest : public UiControlsTest {
protected:
    // 2:1, red between green bands at the top and bottom quarters: a strip much wider
    // than 2:1 that covers itself with the picture's middle shows only red.
    std::string BandedPicture()
    {
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::green);
        QPainter(&image).fillRect(0, 25, 200, 50, Qt::red);
        return WritePicture("banded.png", image);
    }
};

TEST_F(BannerAdsControlTest, FirstPictureCoversTheStripCentred_LaterAddressesChangeNothing)
{
    auto banner = std::make_shared<BannerAdsControl>();
    Runtime::Xaml::Element::SetVerticalAlignment(banner.get(), Runtime::Xaml::Element::Start);
    int changes = 0;
    banner->StatusChanged.connect([&changes](BannerAdsControl&) { ++changes; });
    Show(banner);
    UpdateLayout();
    EXPECT_EQ(banner->height(), BannerAdsControl::BannerHeight);
    EXPECT_FALSE(banner->IsBannerVisible());

    banner->SetOfflineImageUri(BandedPicture());
    UpdateLayout();
    SaveScreenshot("banner_ads_control");
    const QImage shot = Grab();
    const int bottom = BannerAdsControl::BannerHeight - 1;
    for (const QPoint at : {QPoint(0, 0), QPoint(DefaultWidth - 1, 0), QPoint(DefaultWidth / 2, bottom / 2), QPoint(0, bottom)})
        EXPECT_EQ(QColor(shot.pixel(at)), QColor(Qt::red)) << at.x() << "," << at.y();
    EXPECT_NE(QColor(shot.pixel(DefaultWidth / 2, bottom + 2)), QColor(Qt::red)) << "the picture spills below the strip";
    EXPECT_EQ(banner->height(), BannerAdsControl::BannerHeight);
    EXPECT_TRUE(banner->IsBannerVisible());

    // A later address is kept, and the first picture stays.
    const std::string blue = WriteFilled("blue.png", {320, 50}, Qt::blue);
    banner->SetOfflineImageUri(blue);
    UpdateLayout();
    EXPECT_EQ(banner->OfflineImageUri(), blue);
    EXPECT_EQ(QColor(Grab().pixel(DefaultWidth / 2, bottom / 2)), QColor(Qt::red));
    banner->SetOfflineImageUri(std::nullopt);
    UpdateLayout();
    EXPECT_TRUE(banner->IsBannerVisible());
    EXPECT_EQ(QColor(Grab().pixel(DefaultWidth / 2, bottom / 2)), QColor(Qt::red));
    EXPECT_EQ(changes, 0);
}

TEST_F(BannerAdsControlTest, NoAddressFirst_ShowsNothingForGood)
{
    auto banner = std::make_shared<BannerAdsControl>();
    Show(banner);
    banner->SetOfflineImageUri(std::nullopt);
    banner->SetOfflineImageUri(BandedPicture());
    UpdateLayout();
    EXPECT_FALSE(banner->IsBannerVisible());
    EXPECT_NE(QColor(Grab().pixel(DefaultWidth / 2, BannerAdsControl::BannerHeight / 2)), QColor(Qt::red));
}

TEST_F(BannerAdsControlTest, ShowsTheAppsOwnOfflineBanner)
{
    // Only when the generated pictures are built.
    const std::filesystem::path offline = std::filesystem::path(XAML_BUILT_PACKAGE) / "Assets/Ads/OfflineBanner.png";
    if (!std::filesystem::exists(offline))
        GTEST_SKIP() << "the generated pictures are not built";
    std::filesystem::create_directories(Package() / "Assets/Ads");
    std::filesystem::copy_file(offline, Package() / "Assets/Ads/OfflineBanner.png");
    auto banner = std::make_shared<BannerAdsControl>();
    Show(banner);
    banner->SetOfflineImageUri("ms-appx:///Assets/Ads/OfflineBanner.png");
    UpdateLayout();
    EXPECT_TRUE(banner->IsBannerVisible());
    SaveScreenshot("banner_ads_control_offline");
}

} // namespace
} // namespace UiTests
