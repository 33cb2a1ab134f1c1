// The stand-alone banner strip: 40 units high, the offline picture covering it centred,
// a later address replacing the picture and no address showing none.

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

TEST_F(BannerAdsControlTest, PictureCoversTheStripCentred_ReplacedAndCleared)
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

    banner->SetOfflineImageUri(WriteFilled("blue.png", {320, 50}, Qt::blue));
    UpdateLayout();
    EXPECT_EQ(QColor(Grab().pixel(DefaultWidth / 2, bottom / 2)), QColor(Qt::blue));

    banner->SetOfflineImageUri(std::nullopt);
    UpdateLayout();
    EXPECT_FALSE(banner->IsBannerVisible());
    EXPECT_NE(QColor(Grab().pixel(DefaultWidth / 2, bottom / 2)), QColor(Qt::blue));
    EXPECT_EQ(changes, 2);

    // The app's own offline banner, when the generated pictures are built.
    const std::filesystem::path offline = std::filesystem::path(XAML_BUILT_PACKAGE) / "Assets/Ads/OfflineBanner.png";
    if (std::filesystem::exists(offline)) {
        std::filesystem::create_directories(Package() / "Assets/Ads");
        std::filesystem::copy_file(offline, Package() / "Assets/Ads/OfflineBanner.png");
        banner->SetOfflineImageUri("ms-appx:///Assets/Ads/OfflineBanner.png");
        UpdateLayout();
        EXPECT_TRUE(banner->IsBannerVisible());
        SaveScreenshot("banner_ads_control_offline");
    }
}

} // namespace
} // namespace UiTests
