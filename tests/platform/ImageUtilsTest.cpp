/*
 * Checks the image cache and its tinting through ImageUtils, then checks the provider that serves
 * cached pictures by key. Each fixture points the package folder at a new temporary directory and
 * writes small PNGs under Assets. It empties every cache before and after each test, so cached
 * bitmaps never leak between tests. The tests pin down four things: which requests share one
 * cached bitmap, when a missing picture is retried, which ClearImageCache flag evicts what, and
 * the exact pixel arithmetic of Tint and Add.
 */
#include "platform/Utils/ImageUtils.h"
#include "platform/Utils/NinePatchInfo.h"
#include "platform/Windows/UI/Xaml/Media/Imaging/WriteableBitmapCustomExtensions.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/xaml/ImageProvider.h"
#include "tests/runtime/TaskTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

using Veltrix::Utils::ImageUtils;
using Veltrix::Utils::NinePatchInfo;
using Windows::UI::Xaml::Media::Imaging::WriteableBitmapCustomExtensions;

namespace {

const QColor Red(255, 0, 0, 255);

// A package folder of the test's own holding Assets/<name> pictures, and empty caches.
class ImageUtilsTest : public ::testing::Test {
protected:
    ImageUtilsTest()
    {
        Runtime::StorageRoots::SetPackageFolder(m_package.path().toStdString());
        std::filesystem::create_directories(std::filesystem::path(m_package.path().toStdString()) / "Assets");
        // All four flags are set so that no bitmap cached by an earlier test in this process can
        // satisfy a lookup here.
        ImageUtils::ClearImageCache(true, true, true, true);
    }
    ~ImageUtilsTest() override
    {
        ImageUtils::ClearImageCache(true, true, true, true);
        // Resets the package folder so later tests do not resolve paths into this fixture's
        // temporary directory, which is deleted with m_package.
        Runtime::StorageRoots::SetPackageFolder({});
    }

    // A 2 x 1 picture: one grey-blue opaque pixel and one half-transparent white one.
    void WritePicture(const QString& name)
    {
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(40, 80, 200, 255));
        image.setPixel(1, 0, qRgba(255, 255, 255, 128));
        // An ASSERT inside a helper only returns from the helper, so a failed save shows up as a
        // failure while the test body goes on.
        ASSERT_TRUE(image.save(m_package.path() + "/Assets/" + name));
    }

    QTemporaryDir m_package;
};

TEST_F(ImageUtilsTest, CachedBitmap_IsSharedPerPictureAndTint)
{
    WritePicture("a.png");

    const auto plain = ImageUtils::GetCachedWriteableBitmap("ms-appx:///Assets/a.png");
    const auto again = ImageUtils::GetCachedWriteableBitmap("ms-appx:///Assets/a.png", Qt::white);
    const auto red = ImageUtils::GetCachedWriteableBitmap("ms-appx:///Assets/a.png", Red);

    ASSERT_TRUE(plain && red);
    // Tinting with white yields the same cached pointer as no tint, so white acts as the untinted
    // key.
    EXPECT_EQ(plain, again);
    EXPECT_NE(plain, red);
    EXPECT_EQ(plain->format(), QImage::Format_ARGB32_Premultiplied);
    // White leaves the decoded pixels as they are; red keeps red and alpha only
    EXPECT_EQ(*plain, *ImageUtils::GetWriteableBitmap("ms-appx:///Assets/a.png"));
    // The red tint multiplies each channel by the tint's channel over 255: 40 * 255 / 255 = 40,
    // while 80 and 200 times 0 become 0, and alpha 255 stays.
    EXPECT_EQ(red->pixel(0, 0), qRgba(40, 0, 0, 255));
}

TEST_F(ImageUtilsTest, NoPicture_IsNullAndNothingIsCached)
{
    EXPECT_EQ(ImageUtils::GetWriteableBitmap(""), nullptr);
    // A failed decode is not cached: the same key returns a bitmap once the file exists.
    EXPECT_EQ(ImageUtils::GetCachedWriteableBitmap("ms-appx:///Assets/late.png"), nullptr);

    // When the picture appears afterwards, the next request decodes it
    WritePicture("late.png");
    EXPECT_NE(ImageUtils::GetCachedWriteableBitmap("ms-appx:///Assets/late.png"), nullptr);
}

TEST_F(ImageUtilsTest, ClearImageCache_EmptiesOnlyWhatItIsAskedTo)
{
    WritePicture("a.png");
    // A path without the ms-appx scheme is also resolved against the package folder.
    const auto first = ImageUtils::GetCachedWriteableBitmap("Assets/a.png");

    // The first three flags do not evict cached writeable bitmaps; only the fourth does, as the
    // next step shows.
    ImageUtils::ClearImageCache(true, true, true, false);
    EXPECT_EQ(ImageUtils::GetCachedWriteableBitmap("Assets/a.png"), first);

    ImageUtils::ClearImageCache(false, false, false, true);
    EXPECT_NE(ImageUtils::GetCachedWriteableBitmap("Assets/a.png"), first);
}

TEST_F(ImageUtilsTest, CachedBitmapImage_LoadsOnceOffTheUiThread)
{
    WritePicture("a.png");

    const auto first = RuntimeTests::Await(ImageUtils::GetCachedBitmapImageAsync("ms-appx:///Assets/a.png"));
    const auto second = RuntimeTests::Await(ImageUtils::GetCachedBitmapImageAsync("ms-appx:///Assets/a.png"));
    const auto fresh = RuntimeTests::Await(ImageUtils::GetBitmapImageAsync("ms-appx:///Assets/a.png"));
    const auto missing = RuntimeTests::Await(ImageUtils::GetCachedBitmapImageAsync("ms-appx:///Assets/none.png"));

    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    // GetBitmapImageAsync bypasses the cache and gives a new object even when a cached one exists
    // for the same path.
    EXPECT_NE(first, fresh);
    EXPECT_EQ(missing, nullptr);
}

TEST_F(ImageUtilsTest, ImageKey_ServesTheCachedTintedPictureThroughTheProvider)
{
    WritePicture("a.png");
    Runtime::Xaml::ImageProvider provider;

    const QString key = QString::fromStdString(ImageUtils::ImageKey("ms-appx:///Assets/a.png", Red));
    QSize size;
    // The size out-parameter receives the source picture's 2 x 1 dimensions.
    const QImage shown = provider.requestImage(key, &size, {});
    const QImage file = provider.requestImage("ms-appx:///Assets/a.png", nullptr, {});

    EXPECT_EQ(size, QSize(2, 1));
    EXPECT_EQ(shown, *ImageUtils::GetCachedWriteableBitmap("ms-appx:///Assets/a.png", Red));
    // A plain URI is decoded from the file untinted, so the first pixel keeps its written colour.
    EXPECT_EQ(file.pixel(0, 0), qRgba(40, 80, 200, 255));
    // A cached-style key whose colour part does not match a cached entry yields a null image, not
    // a decode of the file.
    EXPECT_TRUE(provider.requestImage("cached/zz/Assets/a.png", nullptr, {}).isNull());
}

TEST(WriteableBitmapCustomExtensionsTest, PixelOperations)
{
    struct Case {
        const char* name;
        void (*operation)(QImage&, const QColor&);
        QColor colour;
        QRgb before;
        QRgb after;
    };
    // Each case applies one operation to a single premultiplied pixel and compares the pixel read
    // back, so the expected values are the ones pixel() returns.
    const Case cases[] = {
        {"tint white", &WriteableBitmapCustomExtensions::Tint, Qt::white, qRgba(10, 20, 30, 255), qRgba(10, 20, 30, 255)},
        {"tint red", &WriteableBitmapCustomExtensions::Tint, Red, qRgba(10, 20, 30, 255), qRgba(10, 0, 0, 255)},
        // 128 / 255 x 200 = 100.39 is truncated; alpha 255 x 128 / 255 = 128
        {"tint half", &WriteableBitmapCustomExtensions::Tint, QColor(128, 128, 128, 128), qRgba(200, 200, 200, 255),
         qRgba(100, 100, 100, 128)},
        {"add", &WriteableBitmapCustomExtensions::Add, QColor(100, 10, 0, 1), qRgba(200, 20, 30, 128),
         qRgba(255, 30, 30, 128)},
    };
    for (const auto& c : cases) {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setPixel(0, 0, c.before);

        c.operation(image, c.colour);

        EXPECT_EQ(image.pixel(0, 0), c.after) << c.name;
    }
}

TEST(NinePatchInfoTest, KeysDifferingOnlyInWidth_AreDifferent)
{
    const NinePatchInfo key{"ms-appx:///Assets/b.9.png", 10, 20, Red};
    NinePatchInfo wider = key;
    wider.Width = 11;
    const NinePatchInfo same{"ms-appx:///Assets/b.9.png", 10, 20, Red};

    EXPECT_FALSE(key == wider);
    EXPECT_TRUE(key == same);
    EXPECT_EQ(key.GetHashCode(), same.GetHashCode());
    // Widening by one raises the hash by exactly one, so Width enters the hash additively.
    EXPECT_EQ(wider.GetHashCode(), key.GetHashCode() + 1);
}

} // namespace
