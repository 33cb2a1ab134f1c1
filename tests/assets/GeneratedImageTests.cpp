// The still pictures the app loads by name.

#include "tests/assets/AssetFiles.h"

#include <QImage>

#include <gtest/gtest.h>

namespace AssetTests {
namespace {

QImage Load(const char* name)
{
    const QImage image(QString::fromStdString((AssetsFolder() / name).string()));
    EXPECT_FALSE(image.isNull()) << name;
    return image;
}

TEST(GeneratedImages, HaveTheSizesTheirUsersExpect)
{
    EXPECT_EQ(Load("padding.jpg").size(), QSize(640, 960));   // closes clips of the video size
    EXPECT_EQ(Load("Listen200x200.png").size(), QSize(200, 200));
    const QImage portrait = Load("splash_screen.png");
    const QImage wide = Load("splash_screen_wide.png");
    EXPECT_LT(portrait.width(), portrait.height());
    EXPECT_GT(wide.width(), wide.height());
}

} // namespace
} // namespace AssetTests
