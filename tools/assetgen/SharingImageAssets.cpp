#include "tools/assetgen/SharingImageAssets.h"

#include <QPainter>
#include <QPainterPath>

namespace AssetGen {

namespace {

constexpr int Size = 192;

QImage Blank()
{
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QPen Line(int width = 12) { return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A white play triangle with its left edge at x, from top to bottom.
void PlayMark(QPainter& p, double x, double top, double bottom)
{
    const double height = bottom - top;
    QPainterPath play;
    play.moveTo(x, top);
    play.lineTo(x + height, top + height / 2);
    play.lineTo(x, bottom);
    play.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(play);
}

// A film frame with an arrow into a tray: saved to the Videos folder.
QImage Photos()
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Line());
    p.drawRoundedRect(QRectF(30, 24, 132, 92), 14, 14);
    PlayMark(p, 84, 48, 92);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(40, 140), QPointF(40, 168), QPointF(152, 168), QPointF(152, 140)}));
    return image;
}

// A rounded screen with a play mark: the upload.
QImage Upload()
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 48, 44));
    p.drawRoundedRect(QRectF(20, 46, 152, 104), 30, 30);
    PlayMark(p, 80, 70, 126);
    return image;
}

// Three joined dots: handing the clip on.
QImage Share()
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF from(54, 96), up(140, 46), down(140, 146);
    p.setPen(Line(10));
    p.drawLine(from, up);
    p.drawLine(from, down);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (const QPointF& at : {from, up, down})
        p.drawEllipse(at, 24, 24);
    return image;
}

} // namespace

std::vector<SharingImageAssets::Picture> SharingImageAssets::All()
{
    return {
        {"recorder_menu_button_icon_photos.png", Photos()},
        {"recorder_menu_button_icon_youtube_large.png", Upload()},
        {"recorder_menu_button_icon_share_large.png", Share()},
    };
}

} // namespace AssetGen
