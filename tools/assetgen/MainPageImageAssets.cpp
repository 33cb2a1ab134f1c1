/*
 * Draws the main page's pictures with QPainter: round action and food buttons, the record button's
 * states, theme pictures, the start tiles and the app icon in several sizes. All lists them as
 * file paths relative to the output folder, each paired with a freshly drawn image, in a fixed
 * order. Most pictures go through Draw, which hands a painter on a transparent canvas to a lambda;
 * buttons put RoundButton's face under a 128 x 128 icon, and resizable panels pass through
 * UiImageAssets::NinePatch. The palette constants at the top are shared by every drawing.
 */
#include "tools/assetgen/MainPageImageAssets.h"

#include "tools/assetgen/UiImageAssets.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace AssetGen {

namespace {

const QColor Outline(84, 50, 32);
const QColor Fur(246, 163, 76);
const QColor FurDark(214, 118, 46);
const QColor Cream(255, 240, 219);
const QColor Pink(244, 140, 156);
const QColor Iris(98, 184, 96);
const QColor Pupil(38, 26, 20);
const QColor Wood(176, 124, 72);
const QColor Card(214, 176, 122);
const QColor Sky(92, 160, 226);
const QColor Berry(226, 70, 72);
const QColor Leaf(92, 176, 96);
const QColor Ink(62, 62, 61);

// Every pixel starts transparent, so pictures that paint only part of the canvas keep transparent
// corners.
QImage Blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Paints on a new transparent picture with antialiasing.
QImage Draw(int width, int height, const std::function<void(QPainter&)>& paint)
{
    QImage image = Blank(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(p);
    return image;
}

void Box(QPainter& p, QRectF box, double radius, QColor fill, QColor outline, double width)
{
    // A top-to-bottom gradient from 15% lighter down to the fill; a `width` of zero or less draws
    // no outline.
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, fill.lighter(115));
    shade.setColorAt(1, fill);
    p.setBrush(shade);
    p.setPen(width > 0 ? QPen(outline, width) : QPen(Qt::NoPen));
    p.drawRoundedRect(box, radius, radius);
}

// A white round button with a soft shadow, the look of every action button; `icon`
// draws inside the 128 x 128 face.
QImage RoundButton(const std::function<void(QPainter&)>& icon, QColor face = QColor(255, 255, 255))
{
    return Draw(128, 128, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        // The shadow circle sits 2 px right of and 6 px below the face at (6, 6), so it shows
        // under its lower right edge.
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawEllipse(QRectF(8, 12, 112, 112));
        // The highlight is centred up and left of the face centre (62, 62) and darkens 12% toward
        // the edge.
        QRadialGradient shade(QPointF(54, 44), 70);
        shade.setColorAt(0, face);
        shade.setColorAt(1, face.darker(112));
        p.setBrush(shade);
        p.setPen(QPen(QColor(70, 70, 80, 160), 4));
        p.drawEllipse(QRectF(6, 6, 112, 112));
        // The icon is drawn last, over the face, in the same 128 x 128 coordinates.
        icon(p);
    });
}

void Star(QPainter& p, QPointF centre, double outer, double inner, QColor fill)
{
    QPolygonF star;
    // Ten points alternating outer and inner radius 36 degrees apart, starting at -90 degrees,
    // which with y pointing down is straight up, so one point of the star faces up.
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? inner : outer;
        star << centre + QPointF(std::cos(angle) * r, std::sin(angle) * r);
    }
    p.setBrush(fill);
    p.setPen(QPen(fill.darker(140), 3));
    p.drawPolygon(star);
}

// ---- foods (drawn on a 128 x 128 face) ----

void Pepper(QPainter& p)
{
    QPainterPath body;
    body.moveTo(40, 44);
    body.cubicTo(70, 30, 100, 50, 92, 80);
    body.cubicTo(84, 104, 48, 108, 30, 98);
    body.cubicTo(56, 92, 66, 76, 40, 44);
    p.setBrush(Berry);
    p.setPen(QPen(Berry.darker(150), 4));
    p.drawPath(body);
    p.setPen(QPen(Leaf.darker(130), 8, Qt::SolidLine, Qt::RoundCap));
    // The stem leaves the body's start point up and to the left.
    p.drawLine(QPointF(42, 44), QPointF(34, 28));
}

void Sandwich(QPainter& p)
{
    // The bottom slice is drawn last, so it covers the lower edge of the yellow layer where they
    // overlap at y 78 to 79.
    Box(p, QRectF(22, 42, 84, 20), 10, QColor(232, 190, 120), Outline, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Leaf);
    p.drawRect(QRectF(24, 60, 80, 8));
    p.setBrush(Berry);
    p.drawRect(QRectF(26, 66, 76, 7));
    p.setBrush(QColor(250, 210, 90));
    p.drawRect(QRectF(24, 72, 80, 7));
    Box(p, QRectF(22, 78, 84, 16), 8, QColor(232, 190, 120), Outline, 3);
}

void Bubbles(QPainter& p)
{
    // Each tuple is centre x, centre y and radius; the highlight's centre sits a third of the
    // radius up and left of the bubble's centre.
    for (const auto& [x, y, r] : {std::tuple{50.0, 70.0, 26.0}, {82.0, 52.0, 18.0}, {80.0, 88.0, 14.0}}) {
        QRadialGradient shine(QPointF(x - r / 3, y - r / 3), r * 1.4);
        shine.setColorAt(0, QColor(255, 255, 255, 230));
        shine.setColorAt(0.5, QColor(160, 210, 255, 140));
        shine.setColorAt(1, QColor(120, 120, 230, 180));
        p.setBrush(shine);
        p.setPen(QPen(QColor(90, 110, 200), 3));
        p.drawEllipse(QPointF(x, y), r, r);
    }
}

void Cake(QPainter& p)
{
    Box(p, QRectF(28, 56, 72, 42), 6, QColor(250, 214, 170), Outline, 3);
    p.setBrush(QColor(246, 150, 186));
    p.setPen(QPen(QColor(200, 90, 130), 3));
    QPainterPath icing;
    icing.moveTo(26, 60);
    // Seven scallops 12 px apart from x 26; each bends through a control point at y 76 and ends
    // back on y 60, e.g. the first runs from 26 to 35 and the last ends at 107, before the outline
    // rises to y 52 over the cake's top.
    for (int i = 0; i <= 6; ++i)
        icing.quadTo(29 + i * 12, 76, 35 + i * 12, 60);
    icing.lineTo(102, 52);
    icing.lineTo(26, 52);
    icing.closeSubpath();
    p.drawPath(icing);
    p.setBrush(Berry);
    p.drawEllipse(QPointF(64, 44), 9, 9);
}

void IceCream(QPainter& p)
{
    // The cone goes first so the scoops drawn afterwards overlap its top; the pink scoop, drawn
    // last, sits on the cream one.
    QPolygonF cone{{48, 64}, {80, 64}, {64, 110}};
    p.setBrush(QColor(226, 170, 100));
    p.setPen(QPen(Outline, 3));
    p.drawPolygon(cone);
    p.setBrush(QColor(250, 236, 210));
    p.drawEllipse(QPointF(64, 56), 22, 20);
    p.setBrush(QColor(246, 150, 186));
    p.drawEllipse(QPointF(64, 38), 17, 15);
}

void Watermelon(QPainter& p)
{
    QPainterPath slice;
    slice.moveTo(20, 52);
    // Qt angles run counter-clockwise from 3 o'clock, so a 180-degree sweep from 180 traces the
    // lower half: a slice flat on top along the circle's centre line, y 52.
    slice.arcTo(QRectF(20, 8, 88, 88), 180, 180);
    slice.closeSubpath();
    p.setBrush(Leaf.darker(120));
    p.setPen(QPen(Leaf.darker(170), 3));
    p.drawPath(slice);
    QPainterPath flesh;
    flesh.moveTo(28, 52);
    // The flesh circle shares that centre line and is 8 px smaller on every side, leaving an 8 px
    // rind.
    flesh.arcTo(QRectF(28, 16, 72, 72), 180, 180);
    flesh.closeSubpath();
    p.setBrush(QColor(240, 84, 96));
    p.setPen(Qt::NoPen);
    p.drawPath(flesh);
    p.setBrush(Pupil);
    for (const QPointF seed : {QPointF(48, 62), QPointF(64, 72), QPointF(80, 62), QPointF(58, 60), QPointF(72, 60)})
        p.drawEllipse(seed, 3, 4.5);
}

// ---- action buttons ----

void GasMask(QPainter& p)
{
    p.setBrush(QColor(120, 150, 110));
    p.setPen(QPen(QColor(60, 80, 60), 4));
    p.drawRoundedRect(QRectF(30, 34, 68, 56), 26, 26);
    p.setBrush(QColor(200, 230, 250));
    p.drawEllipse(QPointF(48, 56), 11, 11);
    p.drawEllipse(QPointF(80, 56), 11, 11);
    p.setBrush(QColor(90, 100, 90));
    p.drawEllipse(QPointF(64, 88), 14, 12);
}

void PawPrint(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(FurDark);
    p.drawEllipse(QPointF(64, 76), 22, 18);
    // Four toes above the pad, then a short stroke below it on each side.
    for (const QPointF toe : {QPointF(40, 52), QPointF(56, 40), QPointF(72, 40), QPointF(88, 52)})
        p.drawEllipse(toe, 9, 11);
    p.setPen(QPen(Ink, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(30, 100), QPointF(46, 92));
    p.drawLine(QPointF(82, 92), QPointF(98, 100));
}

void GridIcon(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Sky);
    // 15 px squares on a 20 px pitch from 36, so the 3 x 3 grid spans 36 to 91 around the face
    // centre.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            p.drawRoundedRect(QRectF(36 + column * 20, 36 + row * 20, 15, 15), 4, 4);
}

void FoodBowl(QPainter& p)
{
    // The kibble goes first so the bowl drawn afterwards hides its lower halves below the rim at y
    // 62.
    p.setBrush(QColor(250, 196, 90));
    p.setPen(QPen(Outline, 3));
    p.drawEllipse(QPointF(52, 58), 12, 10);
    p.drawEllipse(QPointF(72, 54), 12, 10);
    p.drawEllipse(QPointF(62, 46), 10, 9);
    QPainterPath bowl;
    bowl.moveTo(26, 62);
    bowl.lineTo(102, 62);
    // The path is left open; filling closes it implicitly, and the lineTo already strokes the rim.
    bowl.cubicTo(100, 96, 28, 96, 26, 62);
    p.setBrush(Sky);
    p.setPen(QPen(Sky.darker(150), 4));
    p.drawPath(bowl);
}

void InfoIcon(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Sky);
    p.drawEllipse(QPointF(64, 38), 9, 9);
    // A dot above a rounded bar: the letter "i".
    p.drawRoundedRect(QRectF(55, 54, 18, 44), 8, 8);
}

void CameraIcon(QPainter& p, QColor dot)
{
    p.setBrush(Ink);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(28, 44, 54, 40), 8, 8);
    QPolygonF lens{{82, 56}, {102, 44}, {102, 84}, {82, 72}};
    p.drawPolygon(lens);
    // The dot colour carries the record state.
    p.setBrush(dot);
    p.drawEllipse(QPointF(44, 60), 8, 8);
}

// The record button: `state` 0 idle, 1 ready (red dot), 2 recording (stop square).
QImage RecordButton(int state, bool branded)
{
    const QColor face = branded ? QColor(255, 236, 200) : QColor(255, 255, 255);
    return RoundButton([&](QPainter& p) {
        // The recording state returns early: no camera and no star, even when branded.
        if (state == 2) {
            p.setBrush(Berry);
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(44, 44, 40, 40), 6, 6);
            return;
        }
        // Every state other than 1 and 2 gets a grey dot.
        CameraIcon(p, state == 1 ? Berry : QColor(160, 160, 160));
        // Branded buttons also get the cream face passed to RoundButton below.
        if (branded)
            Star(p, QPointF(96, 34), 14, 6, QColor(250, 196, 60));
    }, face);
}

// ---- the character's head, for the icon and the tiles ----

void Head(QPainter& p, QRectF area)
{
    // Designed in a 100 x 100 box and scaled by the area's width only, so a non-square area still
    // gets a square head of that width.
    const double s = area.width() / 100.0;
    p.save();
    p.translate(area.topLeft());
    p.scale(s, s);
    // The pen width is in head units: the outline stays 3.6 px on screen while s is 1.8 or less
    // and becomes 2 · s px above that; e.g. the 16 px icon's 12.5 px head has s 0.125, a 28.8-unit
    // pen and a 3.6 px line.
    const double line = std::max(2.0, 3.0 / s * 1.2);
    QPen pen(Outline, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Fur);
    // Ears are drawn before the face ellipse so it covers their bases.
    p.drawPolygon(QPolygonF{{14, 44}, {18, 6}, {44, 28}});
    p.drawPolygon(QPolygonF{{86, 44}, {82, 6}, {56, 28}});
    p.setBrush(Pink);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF{{20, 36}, {22, 16}, {36, 28}});
    p.drawPolygon(QPolygonF{{80, 36}, {78, 16}, {64, 28}});
    p.setPen(pen);
    p.setBrush(Fur);
    p.drawEllipse(QRectF(8, 20, 84, 74));
    p.setBrush(Cream);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(28, 58, 44, 32));
    p.setBrush(Qt::white);
    p.setPen(pen);
    p.drawEllipse(QPointF(36, 50), 11, 13);
    p.drawEllipse(QPointF(64, 50), 11, 13);
    p.setBrush(Iris);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(37, 52), 7, 9);
    p.drawEllipse(QPointF(63, 52), 7, 9);
    p.setBrush(Pupil);
    p.drawEllipse(QPointF(37, 53), 3, 6);
    p.drawEllipse(QPointF(63, 53), 3, 6);
    p.setBrush(Pink);
    p.drawPolygon(QPolygonF{{44, 64}, {56, 64}, {50, 71}});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree: both arcs start at 180 degrees and sweep 180, the
    // lower half of each small circle, side by side under the nose.
    p.drawArc(QRectF(40, 66, 10, 10), 180 * 16, 180 * 16);
    p.drawArc(QRectF(50, 66, 10, 10), 180 * 16, 180 * 16);
    p.restore();
}

QImage Tile(int width, int height, bool back)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // Opaque: face tiles on sky blue, back tiles on the darker fur colour.
    image.fill(back ? FurDark : Sky);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The square drawing area is 70% of the shorter side, centred; e.g. 310 x 150 gives a 105 px
    // square at (102.5, 22.5).
    const double side = std::min(width, height) * 0.7;
    const QRectF area((width - side) / 2, (height - side) / 2, side, side);
    if (back) {
        // The bowl's 128-unit design is grown 14% past each side of that area and scaled to it;
        // for 150 x 150 the box is 134.4 px wide from 7.8, a scale of 1.05.
        QRectF bowl = area.adjusted(-area.width() * 0.14, -area.height() * 0.14, area.width() * 0.14, area.height() * 0.14);
        p.translate(bowl.topLeft());
        p.scale(bowl.width() / 128.0, bowl.height() / 128.0);
        FoodBowl(p);
    } else {
        Head(p, area);
    }
    return image;
}

// ---- theme pictures ----

QImage PanelPatch(QColor fill, QColor outline, int radius, int size = 96)
{
    const QImage inner = Draw(size, size, [&](QPainter& p) { Box(p, QRectF(2, 2, size - 4, size - 4), radius, fill, outline, 3); });
    // The band is the corner radius plus 4 px, so each rounded corner of the box inset by 2 lies
    // inside the first margins; e.g. radius 24 gives a band of 28 and second margins of 20, 18,
    // 20, 18.
    const int band = radius + 4;
    return UiImageAssets::NinePatch(inner, QMargins(band, band, band, band),
                                    QMargins(band / 2 + 6, band / 2 + 4, band / 2 + 6, band / 2 + 4));
}

QImage CloseButtonPicture(int size, QColor face)
{
    return Draw(size, size, [&](QPainter& p) {
        // Designed in 64 units; a radius of 29 on a 58-unit box makes a circle.
        const double s = size / 64.0;
        p.scale(s, s);
        Box(p, QRectF(3, 3, 58, 58), 29, face, face.darker(140), 3);
        p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(22, 22), QPointF(42, 42));
        p.drawLine(QPointF(42, 22), QPointF(22, 42));
    });
}

QImage PlayIcon(int size, QColor face)
{
    return Draw(size, size, [&](QPainter& p) {
        // Designed in 100 units and scaled to `size`.
        const double s = size / 100.0;
        p.scale(s, s);
        Box(p, QRectF(4, 16, 92, 68), 18, face, face.darker(140), 3);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF{{40, 34}, {40, 66}, {68, 50}});
    });
}

QImage CardboardSign()
{
    return Draw(300, 240, [](QPainter& p) {
        p.setPen(QPen(Wood.darker(140), 4));
        p.setBrush(Wood);
        // The post goes first so the board drawn next covers its top.
        p.drawRect(QRectF(140, 150, 20, 90));
        Box(p, QRectF(10, 10, 280, 150), 10, Card, Card.darker(150), 5);
        p.setPen(QPen(Card.darker(125), 2, Qt::DashLine));
        p.drawLine(QPointF(30, 40), QPointF(270, 44));
        // The play tile and the bowl are drawn at 80% from (70, 40) on the board; the bowl moves a
        // further 150 by 10 of those scaled units.
        p.translate(70, 40);
        p.scale(0.8, 0.8);
        // q is another name for p and shares its transform.
        QPainter& q = p;
        q.setBrush(Berry);
        q.setPen(QPen(Berry.darker(140), 4));
        q.drawRoundedRect(QRectF(0, 20, 120, 84), 18, 18);
        q.setBrush(Qt::white);
        q.setPen(Qt::NoPen);
        q.drawPolygon(QPolygonF{{45, 40}, {45, 84}, {85, 62}});
        q.translate(150, 10);
        FoodBowl(q);
    });
}

QImage Ribbon(int width, int height)
{
    return Draw(width, height, [&](QPainter& p) {
        const double w = width, h = height;
        p.setPen(QPen(Berry.darker(150), 4));
        p.setBrush(Berry.darker(120));
        // The two tail ends, each notched at 5% in from its outer edge, are drawn first so the
        // band covers their inner edges.
        p.drawPolygon(QPolygonF{{0, h * 0.3}, {w * 0.12, h * 0.3}, {w * 0.12, h * 0.9}, {0, h * 0.9}, {w * 0.05, h * 0.6}});
        p.drawPolygon(QPolygonF{{w, h * 0.3}, {w * 0.88, h * 0.3}, {w * 0.88, h * 0.9}, {w, h * 0.9}, {w * 0.95, h * 0.6}});
        Box(p, QRectF(w * 0.08, h * 0.1, w * 0.84, h * 0.7), 8, Berry, Berry.darker(150), 4);
    });
}

QImage Shelf(int width, int height)
{
    return Draw(width, height, [&](QPainter& p) {
        Box(p, QRectF(4, height * 0.2, width - 8, height * 0.6), 14, Wood, Wood.darker(150), 5);
        p.setPen(QPen(Wood.darker(125), 3));
        // Grain strokes 30 px long every 70 px while x stays below width - 20; a width of 480
        // gives six, at x 40 to 390.
        for (int x = 40; x < width - 20; x += 70)
            p.drawLine(QPointF(x, height * 0.3), QPointF(x + 30, height * 0.3));
    });
}

QImage FoodTray()
{
    return Draw(144, 800, [](QPainter& p) {
        QLinearGradient shade(0, 0, 144, 0);
        shade.setColorAt(0, QColor(255, 250, 238, 235));
        shade.setColorAt(1, QColor(236, 224, 200, 235));
        p.setBrush(shade);
        p.setPen(QPen(Wood.darker(120), 5));
        // Both colour stops have alpha 235, so the tray is slightly see-through.
        p.drawRoundedRect(QRectF(4, 4, 136, 792), 60, 60);
    });
}

QImage Counter()
{
    return Draw(60, 44, [](QPainter& p) { Box(p, QRectF(2, 2, 56, 40), 20, Berry, Qt::white, 3); });
}

QImage FullScreenBackground(bool opaque)
{
    QImage image(480, 800, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient shade(0, 0, 0, 800);
    shade.setColorAt(0, QColor(255, 246, 230, opaque ? 255 : 235));
    shade.setColorAt(1, QColor(246, 222, 190, opaque ? 255 : 235));
    // Source mode writes the gradient's colour and alpha as they are rather than blending them
    // over the image, whose pixels were never filled; the non-opaque version keeps alpha 235.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(image.rect(), shade);
    return image;
}

QImage Arrow()
{
    return Draw(32, 32, [](QPainter& p) {
        p.setPen(QPen(Ink, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A chevron pointing right.
        p.drawPolyline(QPolygonF{{12, 6}, {24, 16}, {12, 26}});
    });
}

QImage Footer()
{
    QImage image(480, 60, QImage::Format_ARGB32_Premultiplied);
    // Opaque, with a wood-coloured line along the top edge at y 1.
    image.fill(QColor(236, 224, 200));
    QPainter p(&image);
    p.setPen(QPen(Wood, 3));
    p.drawLine(0, 1, 480, 1);
    return image;
}

QImage UpdateIcon()
{
    return Draw(200, 200, [](QPainter& p) {
        Box(p, QRectF(10, 10, 180, 180), 40, Sky, Sky.darker(150), 5);
        p.setPen(QPen(Qt::white, 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A down arrow onto a base line.
        p.drawLine(QPointF(100, 50), QPointF(100, 130));
        p.drawPolyline(QPolygonF{{64, 98}, {100, 134}, {136, 98}});
        p.drawLine(QPointF(60, 156), QPointF(140, 156));
    });
}

QImage IconPatch(const std::function<void(QPainter&)>& icon, QColor fill)
{
    const QImage inner = Draw(130, 65, [&](QPainter& p) {
        // The icon lambdas draw around (32, 32), within the left 60 px that the first margins'
        // left edge covers.
        Box(p, QRectF(2, 2, 126, 61), 14, fill, fill.darker(140), 3);
        icon(p);
    });
    return UiImageAssets::NinePatch(inner, QMargins(60, 20, 20, 20), QMargins(60, 10, 12, 10));
}

} // namespace

QImage MainPageImageAssets::Icon(int size)
{
    QImage image = Blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Designed at 256 px and scaled by size / 256.
    const double s = size / 256.0;
    QRadialGradient shade(QPointF(110 * s, 90 * s), 180 * s);
    shade.setColorAt(0, Sky.lighter(130));
    shade.setColorAt(1, Sky.darker(110));
    p.setBrush(shade);
    // Only sizes from 32 up get an outline, at least 1 px wide; e.g. 64 gives s 0.25 and a 1.5 px
    // pen.
    p.setPen(size >= 32 ? QPen(Sky.darker(160), std::max(1.0, 6 * s)) : QPen(Qt::NoPen));
    p.drawRoundedRect(QRectF(8 * s, 8 * s, 240 * s, 240 * s), 56 * s, 56 * s);
    Head(p, QRectF(28 * s, 30 * s, 200 * s, 200 * s));
    return image;
}

std::vector<MainPageImageAssets::Picture> MainPageImageAssets::All()
{
    std::vector<Picture> all;
    // add moves the name and picture into the list, so the list keeps the order of the calls
    // below.
    const auto add = [&all](std::string file, QImage image) { all.push_back({std::move(file), std::move(image)}); };

    // The page's buttons and foods.
    add("Buttons/btngasmask.png", RoundButton(GasMask));
    add("Buttons/btnprint.png", RoundButton(PawPrint));
    add("Buttons/grid_icon_placeholder.png", RoundButton(GridIcon));
    add("Buttons/btnfood.png", RoundButton(FoodBowl));
    add("Buttons/button_info.png", RoundButton(InfoIcon));
    add("Buttons/videonew.png", RoundButton([](QPainter& p) {
        p.setBrush(Ink);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(30, 40, 68, 48), 8, 8);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF{{56, 50}, {56, 78}, {78, 64}});
    }));
    add("Buttons/button_rec_stop.png", Draw(128, 128, [](QPainter& p) {
        p.setBrush(QColor(0, 0, 0, 90));
        p.setPen(QPen(Qt::white, 5));
        p.drawEllipse(QRectF(8, 8, 112, 112));
        p.setBrush(Berry);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(44, 44, 40, 40), 6, 6);
    }));
    // Each of the three states is drawn twice: plain under Buttons and branded in a second folder,
    // with the same file name, e.g. button_rec1.png.
    for (int state = 0; state < 3; ++state) {
        const std::string name = "button_rec" + std::to_string(state) + ".png";
        add("Buttons/" + name, RecordButton(state, false));
        add("Brand_Quorvel/" + name, RecordButton(state, true));
    }
    add("Buttons/food_pepper.png", RoundButton(Pepper));
    add("Buttons/food_sandwich.png", RoundButton(Sandwich));
    add("Buttons/food_bubbles.png", RoundButton(Bubbles));
    add("Buttons/food_cake.png", RoundButton(Cake));
    add("Buttons/food_icecream.png", RoundButton(IceCream));
    add("Buttons/food_watermelon.png", RoundButton(Watermelon));
    add("Buttons/food_tray.png", FoodTray());
    add("Buttons/food_counter.png", Counter());
    add("cardboard.png", CardboardSign());
    add("header_ribbon.png", Ribbon(600, 120));
    add("shelf.png", Shelf(480, 160));
    add("video.png", PlayIcon(200, Berry));
    add("watchanother.png", PlayIcon(200, Sky));
    // The reward pop-up's picture of free food (a clip's reward shows the play icon instead).
    add("food_reward.png", Draw(256, 256, [](QPainter& p) {
        // The bowl (about 76 x 60 of the button's 128) fills the picture.
        p.translate(128, 128);
        // After moving the origin to the centre, scaling by 3 and shifting back by (64, 66), the
        // design point (64, 66) lands on the picture's centre (128, 128).
        p.scale(3, 3);
        p.translate(-64, -66);
        FoodBowl(p);
    }));

    // The theme's pictures.
    add("button_close.png", CloseButtonPicture(64, Berry));
    // The same picture as button_close, on a brown face.
    add("dialog_button_close.png", CloseButtonPicture(64, QColor(120, 95, 72)));
    add("view_opaque_background_fullscreen.png", FullScreenBackground(true));
    add("view_background_fullscreen.png", FullScreenBackground(false));
    // The last two arguments set the corner radius and the canvas size, which defaults to 96.
    add("dialog_background_hd.9.png", PanelPatch(QColor(255, 248, 236), QColor(120, 95, 72), 24));
    add("dialog_background_parental.9.png", PanelPatch(QColor(236, 244, 255), QColor(70, 100, 150), 24));
    add("button_hd_medium.9.png", PanelPatch(Leaf, Leaf.darker(150), 20, 72));
    add("blue_button_75.9.png", PanelPatch(Sky, Sky.darker(150), 20, 75));
    add("button_square.9.png", PanelPatch(QColor(250, 250, 250), QColor(120, 95, 72), 10, 64));
    add("text_input_single_line.9.png", PanelPatch(Qt::white, QColor(150, 140, 130), 8, 48));
    add("input_single_line_65.9.png", PanelPatch(Qt::white, QColor(150, 140, 130), 12, 65));
    add("inputdark.9.png", PanelPatch(QColor(235, 230, 222), QColor(98, 81, 68), 8, 48));
    add("info_web_button_background_65.9.png", PanelPatch(QColor(255, 252, 246), QColor(150, 140, 130), 14, 65));
    // A plain picture at a fixed 240 x 72, not a nine-patch.
    add("rate_view_dark_button_background.png", Draw(240, 72, [](QPainter& p) {
        Box(p, QRectF(2, 2, 236, 68), 20, QColor(98, 81, 68), QColor(62, 50, 40), 3);
    }));
    add("info_web_button_store.9.png", IconPatch([](QPainter& p) { Star(p, QPointF(32, 32), 18, 8, QColor(250, 196, 60)); }, QColor(255, 252, 246)));
    add("info_web_button_website.9.png", IconPatch([](QPainter& p) {
        p.setPen(QPen(Sky.darker(130), 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(32, 32), 18, 18);
        p.drawLine(QPointF(14, 32), QPointF(50, 32));
        p.drawEllipse(QPointF(32, 32), 8, 18);
    }, QColor(255, 252, 246)));
    add("info_web_button_htp.9.png", IconPatch([](QPainter& p) {
        p.setPen(QPen(Leaf.darker(130), 5, Qt::SolidLine, Qt::RoundCap));
        p.setFont(QFont(QStringLiteral("Sans"), 26, QFont::Bold));
        // A bold question mark centred in the left 40 x 48 box.
        p.drawText(QRectF(12, 8, 40, 48), Qt::AlignCenter, QStringLiteral("?"));
    }, QColor(255, 252, 246)));
    add("arrow.png", Arrow());
    add("info_footer.png", Footer());
    add("recorder_menu_button_icon_youtube_large.png", PlayIcon(128, Berry));
    add("Update_banner_icon_200.png", UpdateIcon());

    // Tiles and the app icon.
    add("Tiles/Square150x150/Square150x150_default.png", Tile(150, 150, false));
    add("Tiles/Square150x150/Square150x150_back.png", Tile(150, 150, true));
    add("Tiles/Wide310x150/Wide310x150_default.png", Tile(310, 150, false));
    add("Tiles/Wide310x150/Wide310x150_back.png", Tile(310, 150, true));
    // Each of the six sizes is drawn fresh from the 256 design rather than scaled down from one
    // picture.
    for (int size : {16, 32, 48, 64, 128, 256})
        add("Icons/mimblet_" + std::to_string(size) + ".png", Icon(size));
    return all;
}

} // namespace AssetGen
