/*
 * Keeps a copy of the last picture shown and splits it into TileSize squares, each a texture child
 * of this node. Show compares a new picture with that copy tile by tile, copies in and re-uploads
 * only the tiles that differ, then Place lays every tile over the target rectangle. A change of
 * size, format or opacity makes Rebuild recreate all children and forces every tile to be taken.
 */
#include "runtime/xaml/TiledBitmapNode.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>

#include <algorithm>
#include <cstring>

namespace Runtime::Xaml {

TiledBitmapNode::TiledBitmapNode() = default;

// The tiles' textures read m_shown: they go first.
TiledBitmapNode::~TiledBitmapNode() { DeleteTiles(); }

void TiledBitmapNode::DeleteTiles()
{
    while (QSGNode* tile = firstChild()) {
        removeChildNode(tile);
        delete tile;
    }
}

int TiledBitmapNode::Show(QQuickWindow& window, const QImage& picture, bool opaque, const QRectF& rect)
{
    const bool fresh = picture.size() != m_shown.size() || picture.format() != m_shown.format() || opaque != m_opaque;
    if (fresh)
        Rebuild(picture, opaque);
    const auto options = opaque ? QQuickWindow::TextureIsOpaque : QQuickWindow::CreateTextureOptions{};
    int replaced = 0;
    int index = 0;
    for (QSGNode* child = firstChild(); child; child = child->nextSibling(), ++index) {
        const QRect area = TileArea(index);
        if (!fresh && !Differs(picture, area))
            continue;
        Take(picture, area);
        // A tile reads one pixel around it where there is one, so the stretched picture
        // blends across the tiles' edges as it does inside them.
        const QRect read = area.adjusted(-1, -1, 1, 1).intersected(m_shown.rect());
        // Wraps m_shown's own rows without copying, starting at the read rectangle's first pixel,
        // which is why m_shown must stay allocated while textures read it.
        const QImage part(m_shown.constBits() + read.y() * m_shown.bytesPerLine() + read.x() * (m_shown.depth() / 8),
                          read.width(), read.height(), m_shown.bytesPerLine(), m_shown.format());
        auto* tile = static_cast<QSGSimpleTextureNode*>(child);
        tile->setTexture(window.createTextureFromImage(part, options));   // it deletes the one it replaces
        // Example: the tile at (64,0) reads from (63,0), so its source rect starts at (1,0) and
        // spans 64x64, leaving the border pixel for filtering only.
        tile->setSourceRect(QRectF(area.topLeft() - read.topLeft(), area.size()));
        ++replaced;
    }
    Place(rect);
    return replaced;
}

void TiledBitmapNode::Place(const QRectF& rect)
{
    if (m_shown.isNull())
        return;
    // Example: a 130-pixel-wide picture over a 260-wide rect gives sx 2, so the last column's
    // 2-pixel tile at x 128 lands at rect.x()+256 with width 4.
    const double sx = rect.width() / m_shown.width(), sy = rect.height() / m_shown.height();
    int index = 0;
    for (QSGNode* child = firstChild(); child; child = child->nextSibling(), ++index) {
        const QRect area = TileArea(index);
        static_cast<QSGSimpleTextureNode*>(child)->setRect(
            QRectF(rect.x() + area.x() * sx, rect.y() + area.y() * sy, area.width() * sx, area.height() * sy));
    }
}

void TiledBitmapNode::Rebuild(const QImage& picture, bool opaque)
{
    DeleteTiles();   // before m_shown, which their textures read, is replaced
    m_shown = QImage(picture.size(), picture.format());
    m_opaque = opaque;
    // Rounded up: a 130x70 picture gives 3 columns and 2 rows, six tiles. m_shown is left unfilled
    // because a fresh Show takes every tile.
    m_columns = (picture.width() + TileSize - 1) / TileSize;
    m_rows = (picture.height() + TileSize - 1) / TileSize;
    for (int i = 0; i < m_columns * m_rows; ++i) {
        auto* tile = new QSGSimpleTextureNode;   // owned by this node from here on
        tile->setOwnsTexture(true);
        tile->setFiltering(QSGTexture::Linear);
        appendChildNode(tile);
    }
}

QRect TiledBitmapNode::TileArea(int index) const
{
    const int x = (index % m_columns) * TileSize, y = (index / m_columns) * TileSize;
    // Edge tiles are clipped: in the 130x70 case index 5 sits at (128,64) and measures 2x6.
    return {x, y, std::min(TileSize, m_shown.width() - x), std::min(TileSize, m_shown.height() - y)};
}

bool TiledBitmapNode::Differs(const QImage& picture, const QRect& area) const
{
    const int bytes = picture.depth() / 8;
    // Compares the tile's bytes row by row and returns at the first mismatch.
    for (int y = area.top(); y <= area.bottom(); ++y)
        if (std::memcmp(picture.constScanLine(y) + area.x() * bytes, m_shown.constScanLine(y) + area.x() * bytes,
                        static_cast<size_t>(area.width() * bytes)) != 0)
            return true;
    return false;
}

void TiledBitmapNode::Take(const QImage& picture, const QRect& area)
{
    const int bytes = picture.depth() / 8;
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(m_shown.scanLine(y) + area.x() * bytes, picture.constScanLine(y) + area.x() * bytes,
                    static_cast<size_t>(area.width() * bytes));
}

} // namespace Runtime::Xaml
