#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QImage>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::UI {
class NinePatch;
}

namespace Veltrix::Utils {

// The UI's pictures: decoding package pictures into writeable bitmaps (QImages of
// Format_ARGB32_Premultiplied, blue-green-red-alpha in memory) and process-wide caches
// of decoded and tinted pictures, so that every element showing the same picture in the
// same tint shares one bitmap. The caches are never trimmed; ClearImageCache empties them.
//
// Addresses are the app's ("ms-appx:///Assets/a.png", "ms-appdata:///local/b.png") or
// package paths ("Assets/a.png"), confined to their roots. An empty address stands for
// none. Thread-safe: any thread.
//
// Image elements show cached pictures through the image provider: give them the source
// of ImageKey (Runtime::Xaml::ImageSource::Set).
class ImageUtils {
public:
    ImageUtils() = delete;

    using WriteableBitmap = std::shared_ptr<QImage>;
    using BitmapImage = std::shared_ptr<const QImage>;

    static constexpr std::string_view FileScheme = "file";

    // The picture decoded afresh (not cached); null for no address or a picture that
    // cannot be read or decoded (logged).
    static WriteableBitmap GetWriteableBitmap(std::string_view source);

    // The shared decoded picture for (address, tint), tinted once when the tint is not
    // opaque white. Null (and nothing cached) when it cannot be decoded.
    static WriteableBitmap GetCachedWriteableBitmap(std::string_view source, const QColor& tint = Qt::white);

    // A new decoded picture of the address, read on the pool; null when unreadable.
    static QCoro::Task<BitmapImage> GetBitmapImageAsync(std::string imageUri);
    // The same, kept in the plain-image cache by address.
    static QCoro::Task<BitmapImage> GetCachedBitmapImageAsync(std::string imageUri);
    // Loads each address into the plain-image cache in turn.
    static QCoro::Task<> CacheImagesFromUrisAsync(std::vector<std::string> uris);

    // The shared nine-patch of the picture in a tint (its bitmap tinted once unless the
    // tint is opaque white); null when the picture cannot be decoded.
    static std::shared_ptr<const UI::NinePatch> GetNinePatchBitmap(std::string_view source, const QColor& tint = Qt::white);
    // The shared picture of that nine-patch stretched to width x height (never below its
    // own size); null when the picture cannot be decoded.
    static WriteableBitmap CreateImageFromNinePatch(std::string_view source, int width, int height,
                                                    const QColor& tint = Qt::white);

    // Empties the plain-image cache, the nine-patch caches (unstretched, stretched) and
    // the decoded-picture cache, each when its flag is set.
    static void ClearImageCache(bool bitmapImages, bool ninePatches, bool generatedWriteableBitmaps,
                                bool cachedWriteableBitmaps);

    // The image-provider key of the cached picture for (address, tint). The first call
    // installs the provider's resolver for these keys; other keys keep the provider's
    // default (the file at the address).
    static std::string ImageKey(std::string_view source, const QColor& tint = Qt::white);
};

} // namespace Veltrix::Utils
