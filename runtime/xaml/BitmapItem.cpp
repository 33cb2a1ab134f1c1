#include "runtime/xaml/BitmapItem.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/TiledBitmapNode.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSGSimpleTextureNode>

namespace Runtime::Xaml {

BitmapItem::BitmapItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void BitmapItem::SetSource(std::shared_ptr<QImage> source)
{
    if (source == m_source)
        return;
    m_source = std::move(source);
    Invalidate();
}

void BitmapItem::Invalidate()
{
    m_dirty = true;
    update();
}

void BitmapItem::SetOpaque(bool opaque)
{
    if (opaque == m_opaque)
        return;
    m_opaque = opaque;
    Invalidate();
}

QSGNode* BitmapItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    // Runs on the render thread while the UI thread waits (or on the UI thread), so the
    // bitmap is not being drawn into.
    if (!m_source || m_source->isNull() || width() <= 0 || height() <= 0) {
        delete oldNode;
        m_dirty = true;
        return nullptr;
    }
    const bool software = window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    return software && m_source->depth() == 32 ? UpdateTiles(oldNode) : UpdateTexture(oldNode);
}

QSGNode* BitmapItem::UpdateTexture(QSGNode* oldNode)
{
    // The texture keeps a shallow copy of the QImage: the next drawing through bits()
    // detaches from it instead of tearing it.
    auto* node = static_cast<QSGSimpleTextureNode*>(oldNode);
    if (!node) {
        // The scene graph owns its nodes and deletes them with the item.
        node = new QSGSimpleTextureNode;
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_dirty = true;
    }
    if (m_dirty) {
        const auto options = m_opaque ? QQuickWindow::TextureIsOpaque : QQuickWindow::CreateTextureOptions{};
        // An owning node deletes the texture it replaces.
        node->setTexture(window()->createTextureFromImage(*m_source, options));
        m_dirty = false;
        ++m_uploads;
    }
    node->setRect(boundingRect());
    return node;
}

QSGNode* BitmapItem::UpdateTiles(QSGNode* oldNode)
{
    auto* node = static_cast<TiledBitmapNode*>(oldNode);
    if (!node) {
        node = new TiledBitmapNode;   // the scene graph owns it
        m_dirty = true;
    }
    if (!m_dirty) {
        node->Place(boundingRect());
        return node;
    }
    // The node copies the pixels it shows: the source is not shared, and drawing into it
    // needs no copy of its own.
    const int replaced = node->Show(*window(), *m_source, m_opaque, boundingRect());
    m_dirty = false;
    if (replaced > 0) {
        ++m_uploads;
        m_tileUploads += replaced;
    }
    return node;
}

QRectF BitmapItem::clipRect() const { return Element::ClipRect(*this, QQuickItem::clipRect()); }

} // namespace Runtime::Xaml
