#pragma once

#include "runtime/xaml/Thickness.h"
#include "runtime/xaml/Viewbox.h"

#include <QUrl>

#include <memory>
#include <string_view>

class QImage;
class QQuickItem;

namespace Runtime::Xaml {

// Pictures of image elements (QML Image and BorderImage) set from code.
class ImageSource {
public:
    // The source URL of a picture key of the image provider ("image://vx/<key>").
    static QUrl Of(std::string_view key);

    // Shows the picture of `key` in an Image or BorderImage; an empty key clears it.
    static void Set(QQuickItem* image, std::string_view key);
    static void Clear(QQuickItem* image);

    // Shows a picture held in memory (drawn or decoded by code) in an Image or
    // BorderImage, which stretch it and apply their nine-grid as they do any picture.
    // The element shows the pixels the picture has when it loads them; after drawing
    // into it, set it again. The picture stays with the caller: once nobody holds it,
    // an element loading it again shows nothing.
    static void SetPicture(QQuickItem* image, std::shared_ptr<const QImage> picture);
    static bool HasSource(const QQuickItem* image);

    // Stretch of an Image: None draws it at its size, Fill stretches it, Uniform fits it
    // whole, UniformToFill covers the element.
    static void SetStretch(QQuickItem* image, Viewbox::Stretch stretch);

    // The nine-grid of a BorderImage: the borders keep their size, the middle stretches.
    static void SetNineGrid(QQuickItem* borderImage, Thickness grid);
};

} // namespace Runtime::Xaml
