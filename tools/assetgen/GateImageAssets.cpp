/*
 * Draws the parental gates' key pictures with QPainter on 64 x 64 transparent canvases: a clear
 * key and the up and down scroll arrows. All draws each picture fresh on every call and pairs it
 * with its file name, in a fixed order.
 */
#include "tools/assetgen/GateImageAssets.h"

#include <QPainter>
#include <QPainterPath>

namespace AssetGen {

namespace {

const QColor Ink(70, 120, 190);
const QColor Paper(255, 250, 238);

QImage Canvas(int size)
{
    // Premultiplied ARGB filled with transparent, so whatever a picture leaves unpainted stays
    // see-through in the PNG.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A back-arrow key: a pointed tag with a cross, in the outline colour.
QImage ClearButton()
{
    QImage image = Canvas(64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tag;
    // The tag's point sits at the left edge at mid-height; its body runs from x 22 to 56.
    tag.moveTo(6, 32);
    tag.lineTo(22, 14);
    tag.lineTo(56, 14);
    tag.lineTo(56, 50);
    tag.lineTo(22, 50);
    tag.closeSubpath();
    p.setPen(QPen(Ink.darker(120), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Ink);
    p.drawPath(tag);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(30, 23), QPointF(46, 41));
    p.drawLine(QPointF(46, 23), QPointF(30, 41));
    return image;
}

// A round key with a chevron pointing up (or down).
QImage Arrow(bool up)
{
    QImage image = Canvas(64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink.darker(120), 3));
    p.setBrush(Paper);
    p.drawEllipse(QRectF(3, 3, 58, 58));
    p.setPen(QPen(Ink, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Up puts the tip at y 22 above bases at y 40; down flips this to a tip at 42 below bases at
    // 24, so both chevrons span the same height.
    const double tip = up ? 22 : 42;
    const double base = up ? 40 : 24;
    p.drawPolyline(QPolygonF({QPointF(18, base), QPointF(32, tip), QPointF(46, base)}));
    return image;
}

} // namespace

std::vector<UiImageAssets::Picture> GateImageAssets::All()
{
    return {
        {"clear_button.png", ClearButton()},
        {"arrow_up.png", Arrow(true)},
        {"arrow_down.png", Arrow(false)},
    };
}

} // namespace AssetGen
