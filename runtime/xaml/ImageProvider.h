#pragma once

#include <QImage>
#include <QQuickImageProvider>

#include <functional>
#include <memory>
#include <string>

namespace Runtime::Xaml {

// Where the pictures of image elements come from. An image element's source is
// "image://vx/<key>" (ImageSource::Of); the provider hands the key to the resolver,
// which returns the picture (a null image when there is none).
//
// The default resolver reads the key as an app address or package path
// ("ms-appx:///Assets/a.png", "ms-appdata:///local/x.png", "Assets/a.png"), confined to
// its root, and decodes the file. The image caches install their own resolver (decoded,
// tinted and stretched pictures shared by every element showing them) with
// SetResolver; keys of their own are theirs to define.
//
// Qt may call the resolver on its image-loading thread: it must be thread-safe.
// Qt caches pictures by source: a key must always name the same picture.
class ImageProvider : public QQuickImageProvider {
public:
    static constexpr char Id[] = "vx";
    using Resolver = std::function<QImage(const std::string& key)>;

    ImageProvider();

    // Replaces the resolver; an empty one restores the default. Returns the previous one.
    static Resolver SetResolver(Resolver resolver);
    // Holds a picture of the caller's for image elements: the key (a new one each call,
    // as Qt caches pictures by key) serves it while the caller keeps it. Any thread.
    static std::string AddPicture(std::shared_ptr<const QImage> picture);

    // The default resolver's decoding of a file address.
    static QImage LoadFromAddress(const std::string& address);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace Runtime::Xaml
