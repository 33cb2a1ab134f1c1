#include "runtime/xaml/ImageSource.h"

#include "runtime/Exceptions.h"
#include "runtime/xaml/ImageProvider.h"

#include <QQmlProperty>
#include <QQuickItem>

namespace Runtime::Xaml {

namespace {

QQuickItem* Checked(QQuickItem* image)
{
    if (!image)
        throw ArgumentNullException("image");
    return image;
}

// Values of QQuickImage::FillMode.
enum FillMode { QtStretch = 0, QtPreserveAspectFit = 1, QtPreserveAspectCrop = 2, QtPad = 6 };

} // namespace

QUrl ImageSource::Of(std::string_view key)
{
    const QByteArray encoded = QUrl::toPercentEncoding(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
    return QUrl(QStringLiteral("image://") + ImageProvider::Id + '/' + QString::fromLatin1(encoded));
}

void ImageSource::Set(QQuickItem* image, std::string_view key)
{
    Checked(image)->setProperty("source", key.empty() ? QUrl() : Of(key));
}

void ImageSource::SetPicture(QQuickItem* image, std::shared_ptr<const QImage> picture)
{
    Checked(image);
    if (!picture) {
        Clear(image);
        return;
    }
    // A new key each call, so Qt's cache shows the pixels the picture holds now.
    image->setProperty("source", Of(ImageProvider::AddPicture(std::move(picture))));
}

void ImageSource::Clear(QQuickItem* image) { Checked(image)->setProperty("source", QUrl()); }

bool ImageSource::HasSource(const QQuickItem* image)
{
    return image && !image->property("source").toUrl().isEmpty();
}

void ImageSource::SetStretch(QQuickItem* image, Viewbox::Stretch stretch)
{
    // The Stretch value picks the position: 0 Pad (drawn at its size), 1 Stretch, 2 fit whole, 3
    // crop to cover.
    static constexpr int Modes[] = {QtPad, QtStretch, QtPreserveAspectFit, QtPreserveAspectCrop};
    Checked(image)->setProperty("fillMode", Modes[stretch]);
}

void ImageSource::SetNineGrid(QQuickItem* borderImage, Thickness grid)
{
    Checked(borderImage);
    // Fractions are cut off: a border of 4.7 becomes 4.
    QQmlProperty::write(borderImage, "border.left", static_cast<int>(grid.Left));
    QQmlProperty::write(borderImage, "border.top", static_cast<int>(grid.Top));
    QQmlProperty::write(borderImage, "border.right", static_cast<int>(grid.Right));
    QQmlProperty::write(borderImage, "border.bottom", static_cast<int>(grid.Bottom));
}

} // namespace Runtime::Xaml
