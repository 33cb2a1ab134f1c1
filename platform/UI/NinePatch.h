#pragma once

#include "runtime/xaml/Thickness.h"

#include <QImage>
#include <QRectF>

#include <memory>
#include <mutex>
#include <string_view>

namespace Veltrix::UI {

// A picture that stretches by the black marker pixels of its one-pixel border: the runs
// on the top and left edges mark the bands that stretch, the runs on the bottom and right
// edges where content sits (the padding). A marker is exactly opaque black. A picture
// whose top or left edge holds no closed run is no nine-patch and stretches whole.
//
// Parsed once at construction, then only read; Create9Patch may run on any thread.
class NinePatch {
public:
    using Thickness = Runtime::Xaml::Thickness;

    // Decodes the picture at the address (ImageUtils::GetWriteableBitmap); a picture that
    // cannot be read is an empty, whole picture.
    explicit NinePatch(std::string_view source);
    explicit NinePatch(std::shared_ptr<QImage> bitmap);

    bool IsNinePatch() const { return m_isNinePatch; }
    // The fixed borders: widths of the left and right columns, heights of the top and
    // bottom rows.
    Thickness Stretching() const { return m_strechingThickness; }
    Thickness Padding() const { return m_padding; }
    // The picture without its marker border (the whole picture when it is no nine-patch).
    const std::shared_ptr<QImage>& Bitmap() const { return m_sourceImage; }

    QRectF TopLeft() const { return m_topLeft; }
    QRectF TopCenter() const { return m_topCenter; }
    QRectF TopRight() const { return m_topRight; }
    QRectF MiddleLeft() const { return m_middleLeft; }
    QRectF MiddleCenter() const { return m_middleCenter; }
    QRectF MiddleRight() const { return m_middleRight; }
    QRectF BottomLeft() const { return m_bottomLeft; }
    QRectF BottomCenter() const { return m_bottomCenter; }
    QRectF BottomRight() const { return m_bottomRight; }
    int MinWidth() const { return m_minWidth; }
    int MinHeight() const { return m_minHeight; }

    int TrueWidth(int width) const;
    int TrueHeight(int height) const;

    // A new picture of at least the bitmap's size: corners unscaled, the bands and the
    // middle stretched. Any thread.
    std::shared_ptr<QImage> Create9Patch(int width, int height) const;

private:
    void ParseMetadata();

    std::shared_ptr<QImage> m_sourceImage;
    QRectF m_topLeft, m_topCenter, m_topRight;
    QRectF m_middleLeft, m_middleCenter, m_middleRight;
    QRectF m_bottomLeft, m_bottomCenter, m_bottomRight;
    Thickness m_padding;
    Thickness m_strechingThickness;
    int m_minWidth = -1;
    int m_minHeight = -1;
    bool m_isNinePatch = false;
    mutable std::mutex m_drawLock;
};

} // namespace Veltrix::UI
