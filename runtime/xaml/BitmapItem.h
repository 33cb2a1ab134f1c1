#pragma once

#include <QImage>
#include <QQuickItem>

#include <memory>

namespace Runtime::Xaml {

// An image element showing a writeable bitmap: a QImage that code draws into, stretched
// over the item as a texture. Drawing does not show by itself: Invalidate after drawing
// uploads the bitmap's pixels with the window's next frame, once however often it was
// called; an item that was not invalidated uploads nothing. UI thread only.
class BitmapItem : public QQuickItem {
    Q_OBJECT

public:
    explicit BitmapItem(QQuickItem* parent = nullptr);

    // The bitmap shown (shared with whoever draws into it); null shows nothing.
    const std::shared_ptr<QImage>& Source() const { return m_source; }
    void SetSource(std::shared_ptr<QImage> source);
    // The bitmap changed: show its pixels with the next frame.
    void Invalidate();
    // An opaque bitmap (every alpha 255) is drawn without blending.
    void SetOpaque(bool opaque);
    // How many times the bitmap's pixels went to the window (diagnostics).
    int UploadCount() const { return m_uploads; }

public:
    // The element's clip (Element::SetClip) where it has one.
    QRectF clipRect() const override;

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    std::shared_ptr<QImage> m_source;
    bool m_dirty = false;
    bool m_opaque = false;
    int m_uploads = 0;
};

} // namespace Runtime::Xaml
