#pragma once

#include <QImage>
#include <QRectF>
#include <QSGNode>

class QQuickWindow;

namespace Runtime::Xaml {

// A bitmap shown as a grid of tiles of TileSize pixels, each a texture node of its own, for
// the software scene graph: it repaints, and sends to the display, only the parts of the
// window whose nodes changed, so a new picture that replaces only the tiles whose pixels
// differ from the ones shown repaints only those. The node keeps the pixels shown (one copy
// of the picture); each tile's texture reads its part of that copy. Render thread (while
// the UI thread waits) or UI thread, as the scene graph's nodes are.
class TiledBitmapNode : public QSGNode {
public:
    static constexpr int TileSize = 64;

    TiledBitmapNode();
    ~TiledBitmapNode() override;
    TiledBitmapNode(const TiledBitmapNode&) = delete;
    TiledBitmapNode& operator=(const TiledBitmapNode&) = delete;

    // Shows `picture` stretched over `rect`: tiles whose pixels changed (all of them the
    // first time, or when the picture's size, format or opacity changed) get new textures.
    // The number of tiles replaced.
    int Show(QQuickWindow& window, const QImage& picture, bool opaque, const QRectF& rect);
    // Only stretches the picture shown over `rect`.
    void Place(const QRectF& rect);

private:
    void DeleteTiles();
    void Rebuild(const QImage& picture, bool opaque);
    QRect TileArea(int index) const;
    bool Differs(const QImage& picture, const QRect& area) const;
    void Take(const QImage& picture, const QRect& area);

    QImage m_shown;   // what the tiles show; never reallocated while they read it
    bool m_opaque = false;
    int m_columns = 0;
    int m_rows = 0;
};

} // namespace Runtime::Xaml
