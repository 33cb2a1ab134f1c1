#include "tools/assetgen/ScreenImageAssets.h"

#include <QPainter>
#include <QPainterPath>

namespace AssetGen {

namespace {

// A green disc with a white tick, drawn at twice the size it is shown.
QImage HowToPlayTick()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(58, 140, 76), 3));
    p.setBrush(QColor(96, 186, 110));
    p.drawEllipse(QRectF(3, 3, 58, 58));
    QPainterPath tick;
    tick.moveTo(18, 33);
    tick.lineTo(28, 43);
    tick.lineTo(47, 22);
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    return image;
}

} // namespace

std::vector<UiImageAssets::Picture> ScreenImageAssets::All() { return {{"howto_tick.png", HowToPlayTick()}}; }

} // namespace AssetGen
