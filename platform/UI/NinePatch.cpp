/*
 * Reads the marker border of a nine-patch picture once, in ParseMetadata, which both constructors
 * call. It produces nine source rectangles, the minimum size, the padding and a bitmap stripped of
 * its border. Create9Patch then paints a new image by drawing each source rectangle into its
 * target cell: the corners keep their own size, while the edge bands and the middle stretch to the
 * requested size. The mutex serialises painting; the parsed fields are written only during
 * construction.
 */
#include "platform/UI/NinePatch.h"

#include "platform/Utils/ImageUtils.h"

#include <QPainter>

#include <algorithm>

namespace Veltrix::UI {

namespace {

// The full ARGB value is compared, so a black pixel with any transparency is not a marker.
bool IsMarker(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgba(0, 0, 0, 255); }

// The first run of markers along one edge: `at(i)` tells whether position i (1 ..
// count-1) is a marker. The start is the first marker's position less `startOffset`; a
// run that reaches the edge's end keeps `length` as it came.
template <typename At>
void ScanEdge(int count, int startOffset, At at, int& start, int& length)
{
    bool inRun = false;
    // Scanning starts at 1, skipping the corner pixel.
    for (int i = 1; i < count; ++i) {
        const bool marker = at(i);
        if (!inRun && marker) {
            start = i - startOffset;
            inRun = true;
        } else if (inRun && !marker) {
            // Length is measured from the adjusted start. With startOffset 1 and markers at 3..6,
            // start is 2 and the run closes at 7, so length = 7 - 2 - 1 = 4.
            length = i - start - 1;
            return;
        }
    }
}

// The part of `region` that lies inside a picture of `size`; a region that starts past an
// edge keeps its place at that edge with no extent.
QRectF Within(const QRectF& region, const QSize& size)
{
    // Example: a region (5, 0, 10, 4) in a picture 12 wide keeps x 5, and its right edge of 15
    // clamps to 12, giving a width of 7.
    const double x = std::clamp(region.x(), 0.0, double(size.width()));
    const double y = std::clamp(region.y(), 0.0, double(size.height()));
    const double w = std::clamp(region.right(), x, double(size.width())) - x;
    const double h = std::clamp(region.bottom(), y, double(size.height())) - y;
    return QRectF(x, y, w, h);
}

} // namespace

NinePatch::NinePatch(std::string_view source) : NinePatch(Utils::ImageUtils::GetWriteableBitmap(source)) {}

NinePatch::NinePatch(std::shared_ptr<QImage> bitmap) : m_sourceImage(std::move(bitmap))
{
    // A null bitmap becomes a 0x0 image, so every later dereference of m_sourceImage has an
    // object.
    if (!m_sourceImage)
        m_sourceImage = std::make_shared<QImage>(0, 0, QImage::Format_ARGB32_Premultiplied);
    ParseMetadata();
}

void NinePatch::ParseMetadata()
{
    const QImage& image = *m_sourceImage;
    const int w = image.width();
    const int h = image.height();
    // An edge with no closed run keeps these defaults: the whole top and left edges stretch, and
    // the bottom and right edges give no padding.
    int topStart = 0, topLength = w, leftStart = 0, leftLength = h;
    int bottomStart = 0, bottomLength = 0, rightStart = 0, rightLength = 0;
    // An empty image has no pixels to read, so the scan is skipped.
    if (w > 0 && h > 0) {
        ScanEdge(w, 1, [&](int x) { return IsMarker(image, x, 0); }, topStart, topLength);
        ScanEdge(h, 1, [&](int y) { return IsMarker(image, 0, y); }, leftStart, leftLength);
        ScanEdge(w, 1, [&](int x) { return IsMarker(image, x, h - 1); }, bottomStart, bottomLength);
        ScanEdge(h, 2, [&](int y) { return IsMarker(image, w - 1, y); }, rightStart, rightLength);
    }

    const int l = topStart, sw = topLength, t = leftStart, sh = leftLength;
    // Example: w = 12 with top markers at 4..7 gives topStart 3 and sw 4. Then r = 12 - 4 - 3 - 2
    // = 3, so the columns are 1..3, 4..7 and 8..10 between the border pixels 0 and 11.
    const int r = std::max(0, w - sw - l - 2);
    const int b = std::max(0, h - sh - t - 2);
    // A closed run is at most count - 2 long, so sw == w and sh == h only when neither the top nor
    // the left edge closed a run.
    m_isNinePatch = !(sw == w && sh == h);
    if (!m_isNinePatch) {
        m_middleCenter = QRectF(0, 0, w, h);
    } else {
        m_topLeft = QRectF(1, 1, l, t);
        m_topCenter = QRectF(l + 1, 1, sw, t);
        m_topRight = QRectF(l + sw + 1, 1, r, t);
        m_middleLeft = QRectF(1, t + 1, l, sh);
        m_middleCenter = QRectF(l + 1, t + 1, sw, sh);
        m_middleRight = QRectF(l + sw + 1, t + 1, r, sh);
        m_bottomLeft = QRectF(1, t + sh + 1, l, b);
        m_bottomCenter = QRectF(l + 1, t + sh + 1, sw, b);
        m_bottomRight = QRectF(l + sw + 1, t + sh + 1, r, b);
    }
    m_minWidth = sw;
    m_minHeight = sh;

    m_padding.Left = bottomStart;
    // Example: w = 12 with bottom markers at 2..9 gives start 1 and length 8, so Right = 12 - 8 -
    // 1 - 2 = 1. That matches the stripped width of 10 with content in columns 1..8.
    m_padding.Right = bottomLength > 0 ? w - bottomLength - bottomStart - 2 : 0;
    m_padding.Top = rightStart;
    m_padding.Bottom = rightLength > 0 ? h - rightLength - rightStart - 2 : 0;

    // The border is stripped only when an interior remains; the regions shift by -1 so they
    // address the stripped bitmap.
    if (w > 2 && h > 2 && m_isNinePatch) {
        m_sourceImage = std::make_shared<QImage>(image.copy(1, 1, w - 2, h - 2));
        for (QRectF* region : {&m_topLeft, &m_topCenter, &m_topRight, &m_middleLeft, &m_middleCenter, &m_middleRight,
                               &m_bottomLeft, &m_bottomCenter, &m_bottomRight})
            region->translate(-1, -1);
    }
    // A run that never closes on one edge while the other edge's run closes leaves its
    // length at the whole edge: keep every region inside the picture it addresses.
    for (QRectF* region : {&m_topLeft, &m_topCenter, &m_topRight, &m_middleLeft, &m_middleCenter, &m_middleRight,
                           &m_bottomLeft, &m_bottomCenter, &m_bottomRight})
        *region = Within(*region, m_sourceImage->size());
    // Left and top come from the top-left corner, and right and bottom from the bottom-right
    // corner.
    m_strechingThickness = {m_topLeft.width(), m_topLeft.height(), m_bottomRight.width(), m_bottomRight.height()};
}

// A request is never smaller than the stored bitmap, which has already lost its border.
int NinePatch::TrueWidth(int width) const { return std::max(width, m_sourceImage->width()); }

int NinePatch::TrueHeight(int height) const { return std::max(height, m_sourceImage->height()); }

std::shared_ptr<QImage> NinePatch::Create9Patch(int width, int height) const
{
    // Painting reads the shared source image, so concurrent calls take turns.
    std::lock_guard lock(m_drawLock);
    width = TrueWidth(width);
    height = TrueHeight(height);
    auto result = std::make_shared<QImage>(width, height, QImage::Format_ARGB32_Premultiplied);
    result->fill(Qt::transparent);
    QPainter painter(result.get());
    const QImage& source = *m_sourceImage;
    auto blit = [&](QRectF target, QRectF region) {
        // Empty cells, such as a zero-width column, are skipped, and nothing is drawn for them.
        if (!target.isEmpty() && !region.isEmpty())
            painter.drawImage(target, source, region);
    };
    if (!m_isNinePatch) {
        blit(QRectF(0, 0, width, height), m_middleCenter);
        return result;
    }
    const double l = m_topLeft.width(), t = m_topLeft.height();
    const double r = m_bottomRight.width(), b = m_bottomLeft.height();
    // Example: width 40 with l = 3 and r = 3 gives midW 34, so the right column starts at 37 and
    // is 3 wide.
    const double midW = width - l - r, midH = height - t - b;
    const double rightX = l + midW, rightW = width - midW - l;
    const double bottomY = t + midH, bottomH = height - midH - t;
    blit({0, 0, l, t}, m_topLeft);
    blit({l, 0, midW, t}, m_topCenter);
    blit({rightX, 0, rightW, t}, m_topRight);
    blit({0, t, l, midH}, m_middleLeft);
    blit({l, t, midW, midH}, m_middleCenter);
    blit({rightX, t, rightW, midH}, m_middleRight);
    blit({0, bottomY, l, bottomH}, m_bottomLeft);
    blit({l, bottomY, midW, bottomH}, m_bottomCenter);
    blit({rightX, bottomY, rightW, bottomH}, m_bottomRight);
    return result;
}

} // namespace Veltrix::UI
