#include "runtime/xaml/ImageProvider.h"

#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"

#include <QUrl>
#include <QtDebug>

#include <map>
#include <mutex>
#include <optional>

namespace Runtime::Xaml {

namespace {

std::mutex ResolverMutex;
ImageProvider::Resolver CurrentResolver;   // guarded by ResolverMutex; empty = default

constexpr std::string_view PictureKeyPrefix = "memory:";

// Pictures held by code, by key; guarded by ResolverMutex.
struct Pictures {
    // Weak pointers: a key does not keep its picture alive.
    std::map<std::string, std::weak_ptr<const QImage>, std::less<>> byKey;
    std::uint64_t next = 0;
};

Pictures& HeldPictures()
{
    static Pictures pictures;
    return pictures;
}

std::filesystem::path PathOf(const std::string& address)
{
    if (StorageAddress::IsAppAddress(address))
        return StorageAddress::ToPath(address);
    // Any other address is taken relative to the package folder.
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

std::string ImageProvider::AddPicture(std::shared_ptr<const QImage> picture)
{
    std::lock_guard lock(ResolverMutex);
    auto& pictures = HeldPictures();
    // Expired entries are dropped on each add, so dead keys last only until the next one.
    std::erase_if(pictures.byKey, [](const auto& entry) { return entry.second.expired(); });
    // Keys count up from "memory:1" and are never reused, as Qt caches by key.
    std::string key = std::string(PictureKeyPrefix) + std::to_string(++pictures.next);
    pictures.byKey.emplace(key, std::move(picture));
    return key;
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
    // ImageSource::Of percent-encodes the key, so "memory%3A1" comes back as "memory:1".
    const std::string key = QUrl::fromPercentEncoding(id.toUtf8()).toStdString();
    Resolver resolver;
    std::optional<QImage> held;
    {
        std::lock_guard lock(ResolverMutex);
        // The resolver is copied and called after the lock is released, so it may itself call
        // AddPicture or SetResolver, which take the same mutex.
        resolver = CurrentResolver;
        if (key.starts_with(PictureKeyPrefix)) {
            const auto& pictures = HeldPictures().byKey;
            const auto it = pictures.find(key);
            const auto picture = it == pictures.end() ? nullptr : it->second.lock();
            // A memory key never reaches the resolver: an unknown or expired one gives a null
            // image.
            held = picture ? *picture : QImage();
        }
    }
    QImage image;
    try {
        image = held ? *held : resolver ? resolver(key) : LoadFromAddress(key);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Picture" << QString::fromStdString(key) << "failed:" << error.what();
    }
    if (size)
        *size = image.size();
    // The reported size is the picture's own; scaling happens only for a requested size with both
    // sides above zero, ignoring the aspect ratio, so 100x50 asked as 20x20 becomes 20x20.
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace Runtime::Xaml
