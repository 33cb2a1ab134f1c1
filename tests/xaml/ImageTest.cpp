/*
 * Checks how image elements get their pictures. It covers app addresses loaded by the default
 * resolver within their storage roots, keys passed unchanged to a custom resolver, nine-grid
 * borders and fill mode, and in-memory pictures. ShowImage creates a QML image element from inline
 * markup and keeps it in the fixture, so it lives until the test ends. SetUp points the app data
 * folder at a temporary directory; TearDown restores the default resolver and clears that folder
 * setting.
 */
#include "tests/xaml/XamlTestSupport.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/ImageProvider.h"
#include "runtime/xaml/ImageSource.h"
#include "runtime/xaml/Markup.h"

#include <QQmlProperty>
#include <QTemporaryDir>

namespace XamlTests {
namespace {

using namespace Runtime::Xaml;

class ImageTest : public XamlTest {
protected:
    void SetUp() override
    {
        XamlTest::SetUp();
        // Points the app data root at this temporary directory for the duration of the test.
        Runtime::StorageRoots::SetAppDataFolder(m_data.path().toStdString());
    }
    void TearDown() override
    {
        ImageProvider::SetResolver({});
        Runtime::StorageRoots::SetAppDataFolder({});
        XamlTest::TearDown();
    }

    // An image element of the window (loading needs the engine's provider).
    QQuickItem* ShowImage(const char* type = "Image")
    {
        auto image = Markup::CreateInline(std::string("import QtQuick\n") + type + " {}");
        auto* item = qobject_cast<QQuickItem*>(image.get());
        // Ownership moves to a shared pointer kept in m_images, which AppendChild also receives.
        m_images.emplace_back(static_cast<QQuickItem*>(image.release()));
        Element::AppendChild(&RootPanel(), m_images.back());
        return item;
    }

    static QSize LoadedSize(const QQuickItem* image)
    {
        return {image->property("sourceSize").toSize()};
    }

    QTemporaryDir m_data;
    std::vector<std::shared_ptr<QQuickItem>> m_images;
};

TEST_F(ImageTest, DefaultResolver_LoadsAppAddressesInsideTheirRoots)
{
    QImage picture(6, 4, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    // A file name with a space checks that the address reaches the file intact.
    ASSERT_TRUE(picture.save(QString::fromStdString((Runtime::StorageRoots::LocalFolder() / "pic ture.png").string())));
    auto* image = ShowImage();

    ImageSource::Set(image, "ms-appdata:///local/pic ture.png");
    EXPECT_EQ(LoadedSize(image), QSize(6, 4));
    EXPECT_TRUE(ImageSource::HasSource(image));

    // A path that climbs out of the local folder must not load, leaving the element in its error
    // status.
    ImageSource::Set(image, "ms-appdata:///local/../settings.db");
    EXPECT_EQ(image->property("status").toInt(), 3) << "Image.Error: the address leaves the local folder";
}

TEST_F(ImageTest, Resolver_ReceivesTheKeyAsGiven)
{
    std::vector<std::string> keys;
    // Records every key requested; a single Set is expected to make exactly one request.
    ImageProvider::SetResolver([&](const std::string& key) {
        keys.push_back(key);
        return QImage(3, 2, QImage::Format_ARGB32_Premultiplied);
    });
    auto* image = ShowImage();

    // The space, the percent escape and the fragment must all reach the resolver unaltered.
    ImageSource::Set(image, "ms-appx:///Assets/a b/%41#tint=64000000");

    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], "ms-appx:///Assets/a b/%41#tint=64000000");
    EXPECT_EQ(LoadedSize(image), QSize(3, 2));
    ImageSource::Clear(image);
    EXPECT_FALSE(ImageSource::HasSource(image));
}

TEST_F(ImageTest, NineGridAndStretch_SetTheImageElements)
{
    auto* border = ShowImage("BorderImage");
    // The four values map in order, the first to the left border and the last to the bottom.
    ImageSource::SetNineGrid(border, {3, 4, 5, 6});
    EXPECT_EQ(QQmlProperty::read(border, "border.left").toInt(), 3);
    EXPECT_EQ(QQmlProperty::read(border, "border.bottom").toInt(), 6);

    auto* image = ShowImage();
    ImageSource::SetStretch(image, Viewbox::UniformToFill);
    EXPECT_EQ(image->property("fillMode").toInt(), 2) << "Image.PreserveAspectCrop";
    ImageSource::SetStretch(image, Viewbox::None);
    EXPECT_EQ(image->property("fillMode").toInt(), 6) << "Image.Pad";
}

TEST_F(ImageTest, PictureInMemory_IsStretchedAndNineGriddedLikeAnyPicture)
{
    auto picture = std::make_shared<QImage>(12, 8, QImage::Format_ARGB32_Premultiplied);
    picture->fill(Qt::green);
    auto* border = ShowImage("BorderImage");
    auto* image = ShowImage();

    // One shared picture feeds both elements.
    ImageSource::SetPicture(border, picture);
    ImageSource::SetNineGrid(border, {2, 2, 2, 2});
    ImageSource::SetPicture(image, picture);
    ImageSource::SetStretch(image, Viewbox::Fill);
    UpdateLayout();

    EXPECT_EQ(LoadedSize(border), QSize(12, 8));
    EXPECT_EQ(LoadedSize(image), QSize(12, 8));
    // The picture's own size stays 12 x 8 while Fill stretches the element over its panel.
    EXPECT_EQ(image->size(), QSizeF(DefaultWidth, DefaultHeight)) << "stretched by its panel";
    EXPECT_EQ(Grab().pixelColor(DefaultWidth / 2, DefaultHeight / 2), QColor(Qt::green));

    picture->fill(Qt::red);
    ImageSource::SetPicture(image, picture);   // drawn into: shown again
    EXPECT_EQ(Grab().pixelColor(DefaultWidth / 2, DefaultHeight / 2), QColor(Qt::red));
    // After the test drops its pointer, passing null removes the picture from the element.
    picture.reset();
    ImageSource::SetPicture(image, nullptr);
    EXPECT_FALSE(ImageSource::HasSource(image));
}

} // namespace
} // namespace XamlTests
