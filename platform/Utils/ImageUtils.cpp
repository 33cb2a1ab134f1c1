/*
 * Loads pictures as premultiplied ARGB images and keeps them in four process-wide caches, each
 * behind its own mutex: tinted bitmaps by address and tint, asynchronously loaded images by
 * address, raw nine-patches by source and tint, and stretched nine-patches by source, size and
 * tint. CreateImageFromNinePatch builds on GetNinePatchBitmap, which builds on GetWriteableBitmap.
 * ImageKey makes "cached/AARRGGBB/<address>" keys and, once, installs ResolveImageKey so the image
 * provider turns such keys back into cached tinted bitmaps.
 */
#include "platform/Utils/ImageUtils.h"

#include "platform/UI/NinePatch.h"
#include "platform/Utils/NinePatchInfo.h"
#include "platform/Windows/UI/Xaml/Media/Imaging/WriteableBitmapCustomExtensions.h"
#include "runtime/tasks/AsyncSemaphore.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/xaml/ImageProvider.h"

#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace Veltrix::Utils {

namespace {

using Windows::UI::Xaml::Media::Imaging::WriteableBitmapCustomExtensions;

constexpr std::string_view CachedKeyPrefix = "cached/";

struct Caches {
    std::mutex writeableBitmapCacheLock;
    // std::less<> makes the comparison transparent, allowing lookups with keys of compatible
    // types.
    std::map<std::pair<std::string, QRgb>, ImageUtils::WriteableBitmap, std::less<>> writeableBitmapCache;

    std::mutex imageCacheLock;
    std::map<std::string, ImageUtils::BitmapImage, std::less<>> imageCache;
    Runtime::AsyncSemaphore imageRead;   // one plain-image load at a time

    std::mutex rawNinePatchAccesLock;
    std::unordered_map<NinePatchInfo, std::shared_ptr<const UI::NinePatch>> rawNinePatchBitmaps;
    std::mutex finalNinePatchWriteLock;
    std::unordered_map<NinePatchInfo, ImageUtils::WriteableBitmap> finalNinePatchBitmaps;
};

// Alpha counts too: white at half opacity is not white and is tinted.
bool IsWhite(const QColor& tint) { return tint.rgba() == QColor(Qt::white).rgba(); }

Caches& TheCaches()
{
    // A function-local static, built once on first use; C++ makes that first construction
    // thread-safe.
    static Caches caches;
    return caches;
}

// "cached/AARRGGBB/<address>" -> the cached picture; anything else -> the file.
QImage ResolveImageKey(const std::string& key)
{
    if (!key.starts_with(CachedKeyPrefix))
        return Runtime::Xaml::ImageProvider::LoadFromAddress(key);
    const std::string_view rest = std::string_view(key).substr(CachedKeyPrefix.size());
    const auto slash = rest.find('/');
    bool valid = false;
    // Example: "cached/ff336699/a.png" gives rest "ff336699/a.png", slash 8, argb 0xff336699 and
    // source "a.png". Without a slash the whole rest is parsed, but the check below still gives an
    // empty image.
    const QRgb argb = QString::fromUtf8(rest.substr(0, slash).data(), int(rest.substr(0, slash).size())).toUInt(&valid, 16);
    if (slash == std::string_view::npos || !valid)
        return {};
    // Goes through the tint cache, so a key resolves to the same bitmap that
    // GetCachedWriteableBitmap hands out.
    const auto bitmap = ImageUtils::GetCachedWriteableBitmap(rest.substr(slash + 1), QColor::fromRgba(argb));
    return bitmap ? *bitmap : QImage();
}

} // namespace

ImageUtils::WriteableBitmap ImageUtils::GetWriteableBitmap(std::string_view source)
{
    if (source.empty())
        return nullptr;
    QImage image = Runtime::Xaml::ImageProvider::LoadFromAddress(std::string(source));
    if (image.isNull())
        return nullptr;
    // Converted in place: a decoded opaque picture (RGB32) only changes its format's name,
    // where a copy cost a second picture's memory and a pass over every pixel (the
    // full-window splash before the first frame).
    return std::make_shared<QImage>(std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

ImageUtils::WriteableBitmap ImageUtils::GetCachedWriteableBitmap(std::string_view source, const QColor& tint)
{
    Caches& caches = TheCaches();
    // The lock is held across the load and tint, so callers for any key wait, and one key is never
    // decoded twice at once.
    std::lock_guard lock(caches.writeableBitmapCacheLock);
    auto key = std::make_pair(std::string(source), tint.rgba());
    if (const auto cached = caches.writeableBitmapCache.find(key); cached != caches.writeableBitmapCache.end())
        return cached->second;

    WriteableBitmap bitmap = GetWriteableBitmap(source);
    if (!bitmap)
        return nullptr;
    // Tinted before it enters the cache; every later caller gets this same shared image.
    if (!IsWhite(tint))
        WriteableBitmapCustomExtensions::Tint(*bitmap, tint);
    caches.writeableBitmapCache.emplace(std::move(key), bitmap);
    return bitmap;
}

QCoro::Task<ImageUtils::BitmapImage> ImageUtils::GetBitmapImageAsync(std::string imageUri)
{
    // The lambda holds its own copy of the address for the pool thread.
    auto decode = [imageUri]() -> BitmapImage { return GetWriteableBitmap(imageUri); };
    co_return co_await Runtime::RunOnPool(std::move(decode));
}

QCoro::Task<ImageUtils::BitmapImage> ImageUtils::GetCachedBitmapImageAsync(std::string imageUri)
{
    Caches& caches = TheCaches();
    co_await caches.imageRead.WaitAsync();
    // Releases the semaphore on every exit, including a cache hit and an exception.
    struct Release {
        Caches& caches;
        ~Release() { caches.imageRead.Release(); }
    } release{caches};

    {
        // Scoped so the mutex is never held across a co_await, where the coroutine may resume on
        // another thread.
        std::lock_guard lock(caches.imageCacheLock);
        if (const auto cached = caches.imageCache.find(imageUri); cached != caches.imageCache.end())
            co_return cached->second;
    }
    BitmapImage image = co_await GetBitmapImageAsync(imageUri);
    // Failed loads are not cached, so a later call tries again.
    if (image) {
        std::lock_guard lock(caches.imageCacheLock);
        caches.imageCache.emplace(std::move(imageUri), image);
    }
    co_return image;
}

QCoro::Task<> ImageUtils::CacheImagesFromUrisAsync(std::vector<std::string> uris)
{
    // One address after another; each finishes before the next starts.
    for (std::string& uri : uris)
        co_await GetCachedBitmapImageAsync(std::move(uri));
}

std::shared_ptr<const UI::NinePatch> ImageUtils::GetNinePatchBitmap(std::string_view source, const QColor& tint)
{
    Caches& caches = TheCaches();
    std::lock_guard lock(caches.rawNinePatchAccesLock);
    // Width and height 0 mark the raw entry of a source and tint.
    NinePatchInfo key{std::string(source), 0, 0, tint};
    if (const auto cached = caches.rawNinePatchBitmaps.find(key); cached != caches.rawNinePatchBitmaps.end())
        return cached->second;
    WriteableBitmap bitmap = GetWriteableBitmap(source);
    if (!bitmap)
        return nullptr;
    auto ninePatch = std::make_shared<UI::NinePatch>(std::move(bitmap));
    if (!IsWhite(tint))
        WriteableBitmapCustomExtensions::Tint(*ninePatch->Bitmap(), tint);
    caches.rawNinePatchBitmaps.emplace(std::move(key), ninePatch);
    return ninePatch;
}

ImageUtils::WriteableBitmap ImageUtils::CreateImageFromNinePatch(std::string_view source, int width, int height,
                                                                 const QColor& tint)
{
    Caches& caches = TheCaches();
    // This lock is held while GetNinePatchBitmap takes the raw lock; ClearImageCache takes each
    // lock alone, so the order cannot be reversed.
    std::lock_guard lock(caches.finalNinePatchWriteLock);
    NinePatchInfo key{std::string(source), width, height, tint};
    if (const auto cached = caches.finalNinePatchBitmaps.find(key); cached != caches.finalNinePatchBitmaps.end())
        return cached->second;
    const auto ninePatch = GetNinePatchBitmap(source, tint);
    if (!ninePatch)
        return nullptr;
    WriteableBitmap stretched = ninePatch->Create9Patch(width, height);
    caches.finalNinePatchBitmaps.emplace(std::move(key), stretched);
    return stretched;
}

// Each cache is cleared under its own lock; images already handed out stay alive in their holders'
// shared pointers.
void ImageUtils::ClearImageCache(bool bitmapImages, bool ninePatches, bool generatedWriteableBitmaps,
                                 bool cachedWriteableBitmaps)
{
    Caches& caches = TheCaches();
    if (ninePatches) {
        std::lock_guard lock(caches.rawNinePatchAccesLock);
        caches.rawNinePatchBitmaps.clear();
    }
    if (generatedWriteableBitmaps) {
        std::lock_guard lock(caches.finalNinePatchWriteLock);
        caches.finalNinePatchBitmaps.clear();
    }
    if (bitmapImages) {
        std::lock_guard lock(caches.imageCacheLock);
        caches.imageCache.clear();
    }
    if (cachedWriteableBitmaps) {
        std::lock_guard lock(caches.writeableBitmapCacheLock);
        caches.writeableBitmapCache.clear();
    }
}

std::string ImageUtils::ImageKey(std::string_view source, const QColor& tint)
{
    static std::once_flag installed;
    // Installed on the first key made, so keys resolve only once ImageKey has run.
    std::call_once(installed, [] { Runtime::Xaml::ImageProvider::SetResolver(ResolveImageKey); });
    // Example: opaque red 0xffff0000 gives "ffff0000"; transparent black 0 is padded to
    // "00000000", giving "cached/00000000/a.png" for "a.png".
    return std::string(CachedKeyPrefix) + QString::number(tint.rgba(), 16).rightJustified(8, QLatin1Char('0')).toStdString() +
           "/" + std::string(source);
}

} // namespace Veltrix::Utils
