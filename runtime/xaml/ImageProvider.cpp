#include "runtime/xaml/ImageProvider.h"

#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"

#include <QUrl>
#include <QtDebug>

#include <mutex>

namespace Runtime::Xaml {

namespace {

std::mutex ResolverMutex;
ImageProvider::Resolver CurrentResolver;   // guarded by ResolverMutex; empty = default

std::filesystem::path PathOf(const std::string& address)
{
    if (StorageAddress::IsAppAddress(address))
        return StorageAddress::ToPath(address);
    return StorageAddress::Combine(StorageRoots::PackageFolder(), address, true);
}

} // namespace

ImageProvider::ImageProvider() : QQuickImageProvider(QQmlImageProviderBase::Image) {}

ImageProvider::Resolver ImageProvider::SetResolver(Resolver resolver)
{
    std::lock_guard lock(ResolverMutex);
    std::swap(CurrentResolver, resolver);
    return resolver;
}

QImage ImageProvider::LoadFromAddress(const std::string& address)
{
    try {
        const auto path = PathOf(address);
        QImage image(QString::fromStdString(path.string()));
        if (image.isNull())
            qWarning().noquote() << "No picture at" << QString::fromStdString(address);
        return image;
    } catch (const std::exception& error) {
        qWarning().noquote() << "Refused picture address" << QString::fromStdString(address) << ":" << error.what();
        return {};
    }
}

// Runs on the UI thread or on Qt's image-loading thread.
QImage ImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    Resolver resolver;
    {
        std::lock_guard lock(ResolverMutex);
        resolver = CurrentResolver;
    }
    const std::string key = QUrl::fromPercentEncoding(id.toUtf8()).toStdString();
    QImage image;
    try {
        image = resolver ? resolver(key) : LoadFromAddress(key);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Picture" << QString::fromStdString(key) << "failed:" << error.what();
    }
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace Runtime::Xaml
