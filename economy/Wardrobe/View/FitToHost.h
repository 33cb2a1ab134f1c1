#pragma once

#include <QQuickItem>

namespace Veltrix::Parlora::Wardrobe::View {

// Puts `item` into `host` and keeps it the host's size.
inline void FitToHost(QQuickItem* item, QQuickItem* host)
{
    item->setParentItem(host);
    item->setWidth(host->width());
    item->setHeight(host->height());
    QObject::connect(host, &QQuickItem::widthChanged, item, [item, host] { item->setWidth(host->width()); });
    QObject::connect(host, &QQuickItem::heightChanged, item, [item, host] { item->setHeight(host->height()); });
}

} // namespace Veltrix::Parlora::Wardrobe::View
