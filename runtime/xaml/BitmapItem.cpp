#include "runtime/xaml/BitmapItem.h"

#include "runtime/xaml/Element.h"

#include <QQuickWindow>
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
    // bitmap is not being drawn into. The texture keeps a shallow copy of the QImage:
    // the next drawing through bits() detaches from it instead of tearing it.
    auto* node = static_cast<QSGSimpleTextureNode*>(oldNode);
    if (!m_source || m_source->isNull() || width() <= 0 || height() <= 0) {
        delete node;
        m_dirty = true;
        return nullptr;
    }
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

QRectF BitmapItem::clipRect() const { return Element::ClipRect(*this, QQuickItem::clipRect()); }

} // namespace Runtime::Xaml
