/*
 * Draws the three 128-pixel round buttons of the clip recording screens and returns each with its
 * path under Assets. Every button starts from Disc, a transparent premultiplied image holding a
 * top-lit disc with a ring. A second QPainter then draws the button's mark on top of that disc.
 * All builds every picture afresh on each call, in the order gallery, stop, replay.
 */
#include "tools/assetgen/RecordingImageAssets.h"

#include <QPainter>
#include <QPainterPath>

namespace AssetGen {

namespace {

constexpr int Size = 128;
const QColor Ink(40, 44, 52);

// A round button face: a soft top-lit disc with a ring.
QImage Disc(QColor fill, QColor ring)
{
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The face is inset 5 pixels on each side because the 6-pixel ring is centred on its edge.
    // Half the pen, 3 pixels, falls outside the face and still leaves 2 pixels inside the image.
    const QRectF face(5, 5, Size - 10, Size - 10);
    QLinearGradient shade(face.topLeft(), face.bottomLeft());
    shade.setColorAt(0, fill.lighter(115));
    shade.setColorAt(1, fill);
    p.setBrush(shade);
    p.setPen(QPen(ring, 6));
    p.drawEllipse(face);
    return image;
}

// The gallery button: a film frame with a play mark.
QImage GalleryButton()
{
    QImage image = Disc(QColor(110, 170, 230), QColor(70, 120, 190));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(32, 38, 64, 52), 8, 8);
    QPainterPath play;
    play.moveTo(56, 50);
    play.lineTo(76, 64);
    play.lineTo(56, 78);
    play.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(play);
    return image;
}

// The preview's stop button: a white square on a see-through dark face.
QImage StopButton()
{
    // The fill's alpha of 150 and the ring's alpha of 200 leave the face's pixels partly
    // transparent, so whatever lies under the button shows through.
    QImage image = Disc(QColor(20, 20, 24, 150), QColor(255, 255, 255, 200));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(44, 44, 40, 40), 6, 6);
    return image;
}

// The player's replay button: a circling arrow.
QImage ReplayButton()
{
    QImage image = Disc(QColor(250, 250, 250), Ink);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 9, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF arc(36, 36, 56, 56);
    // Qt counts angles in sixteenths of a degree. The arc starts at 100 degrees, just left of the
    // top, and sweeps 290 degrees counter-clockwise to end at 30 degrees. This leaves a 70-degree
    // gap at the upper right, and the arrowhead drawn next sits at the arc's 100-degree end.
    p.drawArc(arc, 100 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(50, 24);
    head.lineTo(70, 38);
    head.lineTo(48, 50);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    p.drawPath(head);
    return image;
}

} // namespace

// The pictures are painted anew on every call, so callers own the returned images outright.
std::vector<RecordingImageAssets::Picture> RecordingImageAssets::All()
{
    return {
        {"UI/button_video.png", GalleryButton()},
        {"UI/preview_stop_button.png", StopButton()},
        {"UI/preview_replay_button.png", ReplayButton()},
    };
}

} // namespace AssetGen
