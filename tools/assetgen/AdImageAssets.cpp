/*
 * Paints the ad pictures in code with QPainter: a 640x100 banner, a 60x40 label tab in two
 * orientations and a 128x128 round play button. Each picture function makes its own premultiplied
 * ARGB image, paints it with antialiasing and returns it. All and FrameworkPictures pair images
 * with file names in a fixed order. DrawFace scales every part from one radius, so the banner
 * places the face by centre and size alone.
 */
#include "tools/assetgen/AdImageAssets.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace AssetGen {

namespace {

const QColor SkyTop(120, 196, 244);
const QColor SkyBottom(70, 150, 220);
const QColor Cream(255, 250, 238);
const QColor Leaf(96, 186, 110);
const QColor LeafDark(58, 140, 76);
const QColor Sun(255, 204, 84);
const QColor Ink(40, 60, 90);

// The weight is cast straight to QFont::Weight, so callers pass its numeric values such as 500,
// 700 and 800.
QFont Font(int pixelSize, int weight)
{
    QFont font(QStringLiteral("Roboto Condensed"));
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// The character's round face peeking in from the left.
void DrawFace(QPainter& p, QPointF centre, double radius)
{
    // Every length is a fraction of radius: the outline is radius/12 thick and the cream muzzle
    // sits 0.3 radius below the centre.
    p.setPen(QPen(LeafDark, radius / 12));
    p.setBrush(Leaf);
    p.drawEllipse(centre, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(Cream);
    p.drawEllipse(centre + QPointF(0, radius * 0.3), radius * 0.62, radius * 0.5);
    // side -1 and +1 mirror the eyes: each white sits 0.36 radius out and 0.22 radius up, and its
    // pupil is nudged 0.04 radius outward and down.
    for (const double side : {-1.0, 1.0}) {
        const QPointF eye = centre + QPointF(side * radius * 0.36, -radius * 0.22);
        p.setBrush(Qt::white);
        p.drawEllipse(eye, radius * 0.22, radius * 0.26);
        p.setBrush(Ink);
        p.drawEllipse(eye + QPointF(side * radius * 0.04, radius * 0.04), radius * 0.1, radius * 0.12);
    }
    p.setPen(QPen(Ink, radius / 14, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // drawArc takes angles in sixteenths of a degree, so this spans 200 through 340 degrees, the
    // lower part of the ellipse, which draws a smile.
    p.drawArc(QRectF(centre.x() - radius * 0.3, centre.y() + radius * 0.05, radius * 0.6, radius * 0.5), 200 * 16, 140 * 16);
}

} // namespace

QImage AdImageAssets::OfflineBanner()
{
    const int width = 640;
    const int height = 100;
    // No clear is needed, because the sky gradient fills every pixel of the rectangle before
    // anything else is drawn.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, SkyTop);
    sky.setColorAt(1, SkyBottom);
    p.fillRect(image.rect(), sky);
    // Soft hills along the bottom.
    QPainterPath hills;
    hills.moveTo(0, height);
    // The outline starts at the bottom-left corner, curves to y 64 at the right edge and closes
    // along the bottom; y grows downward, and the control point at 112 lies below the image, which
    // makes a dip.
    hills.cubicTo(160, 62, 300, 112, 460, 74);
    hills.cubicTo(540, 56, 600, 70, width, 64);
    hills.lineTo(width, height);
    hills.closeSubpath();
    p.setPen(Qt::NoPen);
    // Alpha 160 lets the sky show through the hills.
    p.setBrush(QColor(110, 200, 120, 160));
    p.drawPath(hills);

    // Centre x 62 with radius 38 puts the face between x 24 and 100, so the text starting at x 120
    // clears it.
    DrawFace(p, QPointF(62, 56), 38);

    p.setPen(Qt::white);
    p.setFont(Font(38, 800));
    p.drawText(QRectF(120, 8, 360, 48), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Play with Mimblet"));
    p.setPen(Cream);
    p.setFont(Font(22, 500));
    p.drawText(QRectF(122, 54, 360, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tickle, feed and talk to your friend"));

    // A "Play" button on the right.
    const QRectF button(500, 26, 120, 48);
    // The button runs from x 500 to 620, 20 pixels short of the edge, and its corner radius of 24
    // is half its 48 height, so both ends are semicircles.
    p.setPen(QPen(QColor(222, 160, 40), 3));
    p.setBrush(Sun);
    p.drawRoundedRect(button, 24, 24);
    p.setPen(Ink);
    p.setFont(Font(26, 800));
    p.drawText(button, Qt::AlignCenter, QStringLiteral("PLAY"));
    return image;
}

QImage AdImageAssets::AdLabel(bool hanging)
{
    const int width = 60;
    const int height = 40;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // Filled transparent first, since the rounded corners leave parts of the image unpainted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A tab joined to the banner along one edge, rounded on the other.
    const double radius = 10;
    QPainterPath tab;
    tab.addRoundedRect(QRectF(0, 0, width, height), radius, radius);
    // The plain rectangle over one 10-pixel band squares off those two corners, and WindingFill
    // with simplified merges both shapes into one outline; hanging fills the top band, so the
    // bottom stays rounded.
    tab.addRect(hanging ? QRectF(0, 0, width, radius) : QRectF(0, height - radius, width, radius));
    tab.setFillRule(Qt::WindingFill);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 24, 30, 210));
    p.drawPath(tab.simplified());
    p.setPen(Qt::white);
    p.setFont(Font(24, 700));
    p.drawText(QRectF(0, 0, width, height), Qt::AlignCenter, QStringLiteral("Ad"));
    return image;
}

// A round orange button with a white play mark, a light rim and a soft shadow below.
QImage AdImageAssets::VideoClipButton()
{
    const int size = 128;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The centre is raised 3 pixels so the shadow, shifted 5 down, ends at 61 + 5 + 54 = 120,
    // inside the 128-pixel image.
    const QPointF centre(size / 2.0, size / 2.0 - 3);
    const double radius = 54;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(centre + QPointF(0, 5), radius, radius);
    // The gradient's focus sits up and left of centre with 1.6 times the radius, so the light
    // colour fades across the face toward the lower right.
    QRadialGradient face(centre - QPointF(radius * 0.35, radius * 0.45), radius * 1.6);
    face.setColorAt(0, QColor(255, 214, 110));
    face.setColorAt(1, QColor(240, 140, 40));
    p.setPen(QPen(Cream, 6));
    p.setBrush(face);
    p.drawEllipse(centre, radius, radius);
    QPainterPath play;
    // The tip lies 0.48 radius right of centre and the base 0.28 radius left, which sets the mark
    // a little right of centre; the 8-pixel round-joined pen softens its corners.
    play.moveTo(centre + QPointF(-radius * 0.28, -radius * 0.42));
    play.lineTo(centre + QPointF(radius * 0.48, 0));
    play.lineTo(centre + QPointF(-radius * 0.28, radius * 0.42));
    play.closeSubpath();
    p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(play);
    return image;
}

std::vector<AdImageAssets::Picture> AdImageAssets::FrameworkPictures()
{
    // Kept apart from All, because the header files these under their own folder.
    return {{"button_video_clip.png", VideoClipButton()}};
}

std::vector<AdImageAssets::Picture> AdImageAssets::All()
{
    // ad_label.png is the hanging tab, rounded at the bottom; ad_label_top.png is rounded at the
    // top.
    return {
        {"OfflineBanner.png", OfflineBanner()},
        {"ad_label.png", AdLabel(true)},
        {"ad_label_top.png", AdLabel(false)},
    };
}

} // namespace AssetGen
