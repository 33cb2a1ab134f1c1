#include "recording/Sharing/JpegFile.h"

#include "runtime/Exceptions.h"

#include <QImage>
#include <QPainter>
#include <QSaveFile>

namespace Veltrix::Sharing {

std::filesystem::path JpegFile::Write(const QImage& image, const std::filesystem::path& target)
{
    std::filesystem::create_directories(target.parent_path());
    QSaveFile file(QString::fromStdString(target.string()));
    if (!file.open(QIODevice::WriteOnly))
        throw Runtime::IOException("Cannot write " + target.string() + ": " + file.errorString().toStdString());
    // JPEG has no alpha: draw the picture over white rather than let transparent parts go black.
    QImage opaque(image.size(), QImage::Format_RGB32);
    // At the picture's own pixel ratio, so a HiDPI rendering covers it pixel for pixel.
    opaque.setDevicePixelRatio(image.devicePixelRatio());
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    if (!opaque.save(&file, "JPG") || !file.commit())
        throw Runtime::IOException("Cannot write " + target.string() + ": " + file.errorString().toStdString());
    return target;
}

} // namespace Veltrix::Sharing
