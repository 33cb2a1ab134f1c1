/*
 * Renders cat puppet frames from a Pose over a fixed backdrop. The constructor paints the backdrop
 * once; each Render copies it into the frame and paints the character on top in 320 x 480 scene
 * units, scaled by SceneScale. PaintCharacter turns the pose into a Rig (body squash and head
 * transform) and paints back to front. Shadow, tail, body, feet, head, arms with the held prop,
 * and head-anchored effects go inside the body offset and lean; bubbles, fart cloud, front paw and
 * scratches come after, fixed to the scene. Between frames only the backdrop and each thread's
 * head path persist.
 */
#include "tools/assetgen/PuppetRenderer.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace AssetGen {

namespace {

// ---- palette -------------------------------------------------------------------------

const QColor kOutline(84, 50, 32);
const QColor kFur(246, 163, 76);
const QColor kFurDark(214, 118, 46);
const QColor kCream(255, 240, 219);
const QColor kPink(244, 140, 156);
const QColor kInnerEar(250, 176, 186);
const QColor kMouth(128, 34, 48);
const QColor kTongue(240, 108, 124);
const QColor kIris(98, 184, 96);
const QColor kPupil(38, 26, 20);

// Limb strokes its outline kLine wider on each side than the fill, so this is also the outline
// thickness that shows around the arms and the tail.
constexpr double kLine = 2.4;   // outline width in scene units
constexpr double kPi = 3.14159265358979323846;

// ---- scene geometry (scene units) ----------------------------------------------------

constexpr double kGround = 440;
// kBodyCentre.y + kBodyRy = 410 = kBodyBottom, so the ellipse's lowest point is the anchor
// PaintBody scales about, and the body's top sits at 266.
const QPointF kBodyCentre(160, 338);
constexpr double kBodyRx = 60;
constexpr double kBodyRy = 72;
constexpr double kBodyBottom = 410;
// The head centre rests kNeckToHeadCentre above the neck, at y 196 before any squash or offset.
const QPointF kNeck(160, 276);
constexpr double kNeckToHeadCentre = 80;
constexpr double kHeadRx = 84;
constexpr double kHeadRy = 72;
// Right and Left are the cat's own sides, so the right shoulder, paw and foot have the smaller x
// and sit on the viewer's left.
const QPointF kShoulderRight(118, 298);
const QPointF kShoulderLeft(202, 298);
const QPointF kPawRightRest(106, 356);
const QPointF kPawLeftRest(214, 356);
const QPointF kFootRight(132, 426);
const QPointF kFootLeft(188, 426);
const QPointF kTailBase(206, 392);
constexpr double kMouthY = 24;   // head-local, just below the nose

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double Rad(double degrees) { return degrees * kPi / 180.0; }

// A small deterministic hash for scattering details (bricks, bubbles).
double Hash01(uint32_t n)
{
    // Unsigned arithmetic wraps modulo 2^32, so the multiplies have no undefined overflow and
    // equal inputs give equal outputs on every run.
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    // Keeps the low 24 bits and divides by 2^24, giving a value in [0, 1) that a double holds
    // exactly.
    return double(n & 0xFFFFFFu) / double(0x1000000);
}

QPen OutlinePen(double width = kLine)
{
    QPen pen(kOutline, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void FillAndOutline(QPainter& p, const QPainterPath& path, const QColor& fill, double width = kLine)
{
    // Leaves this pen and brush set on the painter; later draws that change only the pen inherit
    // the brush.
    p.setPen(OutlinePen(width));
    p.setBrush(fill);
    p.drawPath(path);
}

QPainterPath Ellipse(QPointF centre, double rx, double ry)
{
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    return path;
}

// A thick stroked limb with an outline: the outline colour first, then the fill colour.
void Limb(QPainter& p, const QPainterPath& path, double width, const QColor& fill)
{
    // No brush, so the path is only stroked and never filled as an area between its ends.
    p.setBrush(Qt::NoBrush);
    // The outline stroke is 2 * kLine wider than the fill stroke drawn over it: 22.8 for an
    // 18-wide arm, leaving 2.4 of outline showing on each side.
    QPen outer = OutlinePen(width + 2 * kLine);
    p.setPen(outer);
    p.drawPath(path);
    QPen inner(fill, width);
    inner.setCapStyle(Qt::RoundCap);
    inner.setJoinStyle(Qt::RoundJoin);
    p.setPen(inner);
    p.drawPath(path);
}

struct Cubic
{
    QPointF P0, P1, P2, P3;

    QPointF At(double t) const
    {
        // Cubic Bernstein form: at t 0 it returns P0 and at t 1 P3, and at t 0.5 it weights the
        // four points 1/8, 3/8, 3/8, 1/8.
        const double u = 1 - t;
        return P0 * (u * u * u) + P1 * (3 * u * u * t) + P2 * (3 * u * t * t) + P3 * (t * t * t);
    }

    QPainterPath Path() const
    {
        QPainterPath path(P0);
        path.cubicTo(P1, P2, P3);
        return path;
    }

    // A polyline through the part of the curve between two parameters.
    QPainterPath Part(double from, double to) const
    {
        // Samples nine points, both ends included, and joins them with eight straight segments.
        QPainterPath part(At(from));
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i)
            part.lineTo(At(from + (to - from) * i / steps));
        return part;
    }
};

QPainterPath Star(QPointF centre, double outer, double inner, double rotation)
{
    QPainterPath path;
    // Ten vertices 36 degrees apart, alternating outer and inner radius. The -90 puts the first
    // outer point straight up, since scene y grows downwards.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = Rad(rotation - 90 + i * 36);
        const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

QPainterPath Heart(QPointF c, double s)
{
    // Starts at the bottom tip, c.y + s. The first cubic climbs to the top notch at c.y - 0.4 s,
    // and the mirrored second one returns to the tip.
    QPainterPath path(QPointF(c.x(), c.y() + s));
    path.cubicTo(c.x() - 1.4 * s, c.y() + 0.1 * s, c.x() - 0.9 * s, c.y() - 1.1 * s, c.x(), c.y() - 0.4 * s);
    path.cubicTo(c.x() + 0.9 * s, c.y() - 1.1 * s, c.x() + 1.4 * s, c.y() + 0.1 * s, c.x(), c.y() + s);
    return path;
}

// ---- backdrop ------------------------------------------------------------------------

void PaintWall(QPainter& p)
{
    // The wall covers y 0..336 and PaintFloor covers 336..480, which together fill the whole
    // scene; PaintBackdrop's RGB32 image gets no other fill.
    QLinearGradient wall(0, 0, 0, 336);
    wall.setColorAt(0, QColor(170, 200, 221));
    wall.setColorAt(1, QColor(146, 178, 204));
    p.fillRect(QRectF(0, 0, 320, 336), wall);
    p.setPen(QPen(QColor(188, 212, 228), 1.2));
    // Rows are 16 units high, so 21 rows start above 336. Bricks are 40 wide, and odd rows shift
    // by 20 for a running bond.
    for (int row = 0; row * 16 < 336; ++row) {
        const double y = row * 16.0;
        p.drawLine(QPointF(0, y), QPointF(320, y));
        const double offset = row % 2 == 0 ? 0 : 20;
        for (double x = offset; x < 320; x += 40) {
            // The hash of row and x picks roughly three bricks in ten (those above 0.7) for a
            // darker wash, the same bricks on every run.
            if (Hash01(uint32_t(row * 97 + int(x))) > 0.7)
                p.fillRect(QRectF(x + 0.6, y + 0.6, 38.8, 14.8), QColor(138, 170, 197, 90));
            p.drawLine(QPointF(x, y), QPointF(x, y + 16));
        }
    }
}

void PaintWindow(QPainter& p)
{
    const QRectF frame(16, 34, 64, 78);
    QLinearGradient glass(frame.topLeft(), frame.bottomLeft());
    glass.setColorAt(0, QColor(255, 236, 170));
    glass.setColorAt(1, QColor(255, 214, 130));
    p.setPen(QPen(QColor(92, 70, 58), 3));
    p.setBrush(glass);
    p.drawRoundedRect(frame, 3, 3);
    // The two crossbars through the frame's centre split the glass into four panes.
    p.drawLine(QPointF(frame.center().x(), frame.top()), QPointF(frame.center().x(), frame.bottom()));
    p.drawLine(QPointF(frame.left(), frame.center().y()), QPointF(frame.right(), frame.center().y()));
    p.setBrush(QColor(120, 94, 80));
    p.drawRoundedRect(QRectF(10, 111, 76, 7), 2, 2);
    // A flower pot on the sill.
    p.setPen(OutlinePen(1.6));
    p.setBrush(QColor(214, 110, 80));
    p.drawPolygon(QPolygonF({QPointF(54, 111), QPointF(70, 111), QPointF(67, 100), QPointF(57, 100)}));
    p.setBrush(QColor(120, 190, 100));
    p.drawEllipse(QPointF(62, 95), 7, 6);
    p.setBrush(QColor(250, 120, 150));
    p.drawEllipse(QPointF(62, 90), 3.5, 3.5);
}

void PaintFloor(QPainter& p)
{
    QLinearGradient floor(0, 336, 0, 480);
    floor.setColorAt(0, QColor(206, 194, 174));
    floor.setColorAt(1, QColor(226, 216, 198));
    p.fillRect(QRectF(0, 336, 320, 144), floor);
    p.setPen(QPen(QColor(190, 176, 154), 1.2));
    for (double y : {368.0, 412.0, 466.0})
        p.drawLine(QPointF(0, y), QPointF(320, y));
    const QPointF vanish(160, 180);
    for (int i = -4; i <= 4; ++i) {
        const QPointF bottom(160 + i * 90, 480);
        // Each perspective line aims from the vanishing point at its bottom point, and t cuts it
        // where it crosses the wall line at y 336. For i = 1, t = (336 - 180) / (480 - 180) =
        // 0.52, so the line starts at x 160 + 90 * 0.52 = 206.8.
        const double t = (336 - vanish.y()) / (bottom.y() - vanish.y());
        p.drawLine(vanish + (bottom - vanish) * t, bottom);
    }
    // Drawn last, the skirting strip over y 332..338 covers the seam between wall and floor.
    p.fillRect(QRectF(0, 332, 320, 6), QColor(112, 134, 156));
}

void PaintDumpster(QPainter& p)
{
    const QColor green(79, 160, 94);
    const QColor darkGreen(58, 122, 71);
    // wheels
    p.setPen(OutlinePen(2));
    p.setBrush(QColor(60, 60, 66));
    p.drawEllipse(QPointF(270, 342), 7, 7);
    p.drawEllipse(QPointF(324, 342), 7, 7);
    // body
    QPainterPath body;
    body.addPolygon(QPolygonF({QPointF(252, 208), QPointF(340, 204), QPointF(336, 338), QPointF(257, 338)}));
    body.closeSubpath();
    FillAndOutline(p, body, green);
    p.setPen(QPen(darkGreen, 3));
    for (double x : {272.0, 296.0, 320.0})
        p.drawLine(QPointF(x, 214), QPointF(x - 1, 330));
    p.setPen(QPen(darkGreen, 4));
    p.drawLine(QPointF(256, 236), QPointF(338, 233));
    // a fish skeleton peeking out from under the lid
    p.setPen(OutlinePen(1.6));
    p.setBrush(QColor(238, 238, 230));
    p.drawEllipse(QPointF(274, 200), 7, 5);
    p.setPen(QPen(QColor(238, 238, 230), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(280, 199), QPointF(300, 196));
    for (double x : {285.0, 290.0, 295.0})
        p.drawLine(QPointF(x, 191), QPointF(x + 1, 203));
    p.setPen(OutlinePen(1.6));
    p.setBrush(QColor(238, 238, 230));
    p.drawPolygon(QPolygonF({QPointF(300, 196), QPointF(308, 189), QPointF(307, 203)}));
    // lid, slightly ajar
    QPainterPath lid;
    lid.addPolygon(QPolygonF({QPointF(246, 192), QPointF(342, 182), QPointF(344, 204), QPointF(248, 212)}));
    lid.closeSubpath();
    FillAndOutline(p, lid, darkGreen);
    p.setPen(OutlinePen(2.4));
    p.setBrush(QColor(200, 200, 200));
    p.drawRoundedRect(QRectF(286, 180, 18, 6), 3, 3);
}

QImage PaintBackdrop()
{
    // Opaque RGB32, which Render copies byte for byte under every frame; the scale turns scene
    // units into pixels.
    QImage image(PuppetRenderer::Width, PuppetRenderer::Height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(PuppetRenderer::SceneScale, PuppetRenderer::SceneScale);
    PaintWall(p);
    PaintWindow(p);
    PaintFloor(p);
    PaintDumpster(p);
    return image;
}

// ---- the character -------------------------------------------------------------------

// Where the body and head sit for a pose.
struct Rig
{
    double BodyScaleX = 1;
    double BodyScaleY = 1;
    double BodyDrop = 0;    // how far the shoulders and head sink when the belly squashes
    QTransform Head;        // head-local (centre of the head at 0,0) to scene
};

Rig MakeRig(const Pose& pose)
{
    Rig rig;
    // BellySquash 1 gives scales of 1.45 by 0.55; the two scales move by the same amount in
    // opposite directions.
    rig.BodyScaleX = 1 + 0.45 * pose.BellySquash;
    rig.BodyScaleY = 1 - 0.45 * pose.BellySquash;
    // The body is 410 - 266 = 144 tall and is scaled about its bottom, so its top sinks by 144 *
    // (1 - BodyScaleY). For BellySquash 0.2 that is 144 * 0.09 = 12.96.
    rig.BodyDrop = (kBodyBottom - (kBodyCentre.y() - kBodyRy)) * (1 - rig.BodyScaleY);
    const double squashX = 1 + 0.35 * pose.HeadSquash;
    const double squashY = 1 - 0.45 * pose.HeadSquash;
    // QTransform applies the last call first: a head-local point moves up 80, is squashed, is
    // rotated by HeadTilt, then lands at the neck. So tilt and squash both pivot on the neck; with
    // HeadSquash 0.5 the centre sits 80 * 0.775 = 62 above it.
    rig.Head.translate(kNeck.x() + pose.HeadX, kNeck.y() + pose.HeadY + rig.BodyDrop);
    rig.Head.rotate(pose.HeadTilt);
    rig.Head.scale(squashX, squashY);
    rig.Head.translate(0, -kNeckToHeadCentre);
    return rig;
}

void PaintTail(QPainter& p, const Pose& pose)
{
    p.save();
    // Rotated about the tail's base, and negated because a positive Qt rotation turns clockwise on
    // screen.
    p.translate(kTailBase);
    p.rotate(-pose.TailAngle);
    const Cubic tail{{0, 0}, {34, 8}, {52, -26}, {38, -64}};
    // TailPuff 1 widens the tail from 13 to 21.
    const double width = 13 + 8 * pose.TailPuff;
    Limb(p, tail.Path(), width, kFur);
    // Stripes use the fill width, not the outline's, so the tail's outline stays visible around
    // them. Flat caps keep the two middle bands to their stretch of the curve, and the round cap
    // on the last band follows the round tip.
    QPen stripe(kFurDark, width);
    stripe.setCapStyle(Qt::FlatCap);
    p.setPen(stripe);
    p.drawPath(tail.Part(0.42, 0.5));
    p.drawPath(tail.Part(0.62, 0.7));
    stripe.setCapStyle(Qt::RoundCap);
    p.setPen(stripe);
    p.drawPath(tail.Part(0.84, 1.0));
    p.restore();
}

void PaintFoot(QPainter& p, QPointF centre, double lift, double angle, bool mirrored)
{
    p.save();
    p.translate(centre.x(), centre.y() - lift);
    // Mirrored feet negate the angle, so equal angles turn the two feet symmetrically.
    p.rotate(mirrored ? -angle : angle);
    FillAndOutline(p, Ellipse(QPointF(0, 0), 26, 14), kCream);
    p.setPen(OutlinePen(1.6));
    for (double x : {-7.0, 7.0})
        p.drawLine(QPointF(x, -12), QPointF(x, -5));
    p.restore();
}

void PaintBody(QPainter& p, const Pose& pose, const Rig& rig)
{
    p.save();
    // Moves to the body's bottom, scales, then moves up by 72 to the centre. Squash therefore
    // widens and lowers the body while it stays standing on y 410.
    p.translate(kBodyCentre.x(), kBodyBottom);
    p.scale(rig.BodyScaleX, rig.BodyScaleY);
    p.translate(0, -(kBodyBottom - kBodyCentre.y()));
    FillAndOutline(p, Ellipse(QPointF(0, 0), kBodyRx, kBodyRy), kFur);
    p.setPen(Qt::NoPen);
    p.setBrush(kCream);
    p.drawEllipse(QPointF(0, 14), 36, 42);
    QPen stripe(kFurDark, 5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(stripe);
    for (int side : {-1, 1}) {
        for (int i = 0; i < 2; ++i) {
            QPainterPath s(QPointF(side * 56, -12 + i * 18));
            s.quadTo(QPointF(side * 48, -8 + i * 18), QPointF(side * 44, -2 + i * 18));
            p.drawPath(s);
        }
    }
    p.restore();
    // Drawn after the restore, so the wavy lines are not squashed. Their x adds the scaled
    // half-width, putting the first wave 6 units outside the belly: 160 + 60 * 1.09 + 6 = 231.4 on
    // the right at BellySquash 0.2.
    if (pose.Rumble > 0.01) {
        p.save();
        p.setOpacity(Clamp01(pose.Rumble));
        p.setPen(QPen(kOutline, 2, Qt::SolidLine, Qt::RoundCap));
        for (int side : {-1, 1}) {
            for (int i = 0; i < 3; ++i) {
                const double x = kBodyCentre.x() + side * (kBodyRx * rig.BodyScaleX + 6 + i * 6);
                QPainterPath wave(QPointF(x, 346 - i * 8));
                wave.quadTo(QPointF(x + side * 4, 352 - i * 8), QPointF(x, 358 - i * 8));
                p.drawPath(wave);
            }
        }
        p.restore();
    }
}

void PaintEar(QPainter& p, double side, double rotation, const Pose& pose)
{
    p.save();
    p.translate(side * 48, -50);
    // Multiplying by side mirrors the rotation, so one value turns either ear outwards.
    p.rotate(side * rotation);
    QPainterPath ear;
    ear.moveTo(side * -30, 8);
    ear.quadTo(QPointF(side * 10, -70), QPointF(side * 24, -62));
    ear.quadTo(QPointF(side * 34, -20), QPointF(side * 32, 22));
    ear.closeSubpath();
    FillAndOutline(p, ear, kFur);
    QPainterPath inner;
    inner.moveTo(side * -16, 4);
    inner.quadTo(QPointF(side * 10, -52), QPointF(side * 20, -48));
    inner.quadTo(QPointF(side * 24, -16), QPointF(side * 22, 12));
    inner.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kInnerEar);
    p.drawPath(inner);
    if (pose.Steam > 0.01) {
        p.setOpacity(Clamp01(pose.Steam) * 0.85);
        p.setBrush(QColor(255, 255, 255));
        p.setPen(QPen(QColor(200, 210, 220), 1.2));
        // StarPhase serves as the clock: the puffs run through a 40-unit cycle, three a third
        // apart, and they swell and sway as t rises. At StarPhase 20, rise is 0.5 and the puffs
        // sit at t 0.5, 0.83 and 0.17.
        const double rise = std::fmod(pose.StarPhase / 40.0, 1.0);
        for (int i = 0; i < 3; ++i) {
            const double t = std::fmod(rise + i / 3.0, 1.0);
            p.drawEllipse(QPointF(side * (22 + 10 * std::sin(t * 6)), -74 - t * 50), 5 + t * 9, 4 + t * 7);
        }
    }
    p.restore();
}

QPainterPath MakeHeadShape()
{
    // Uniting the tufts with the ellipse leaves one outline, with no seam where a tuft meets the
    // cheek.
    QPainterPath head = Ellipse(QPointF(0, 0), kHeadRx, kHeadRy);
    for (int side : {-1, 1}) {
        QPainterPath tuft;
        tuft.moveTo(side * 70, -4);
        tuft.lineTo(side * 98, 14);
        tuft.lineTo(side * 80, 20);
        tuft.lineTo(side * 96, 34);
        tuft.lineTo(side * 66, 40);
        tuft.closeSubpath();
        head = head.united(tuft);
    }
    return head;
}

// The head with its cheek tufts, built once per rendering thread: joining paths is slow,
// and a path shared between threads is not safe to paint (QPainterPath fills caches
// inside its shared data while it is drawn, so two threads stroking one path race, and
// the raster engine was seen spinning on the result).
const QPainterPath& HeadShape()
{
    thread_local const QPainterPath head = MakeHeadShape();
    return head;
}

void PaintEye(QPainter& p, const Pose& pose, double side)
{
    // Side -1 is the eye on the viewer's left, at head-local x -34.
    const QPointF c(side * 34, -6);
    constexpr double rx = 19;
    constexpr double ry = 23;
    switch (pose.Eyes) {
    case EyeStyle::Happy: {
        QPainterPath arc(QPointF(c.x() - rx * 0.9, c.y() + 6));
        arc.quadTo(QPointF(c.x(), c.y() - 18), QPointF(c.x() + rx * 0.9, c.y() + 6));
        p.setPen(OutlinePen(4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        return;
    }
    case EyeStyle::Squint: {
        // ">" on the viewer's left, "<" on the right: both point at the nose.
        const double tip = -side;
        // Worked case: for the viewer's left eye tip is 1, so the middle point moves right by 0.6
        // rx and both ends move left by 0.7 rx.
        QPainterPath v(QPointF(c.x() - tip * rx * 0.7, c.y() - 11));
        v.lineTo(QPointF(c.x() + tip * rx * 0.6, c.y()));
        v.lineTo(QPointF(c.x() - tip * rx * 0.7, c.y() + 11));
        p.setPen(OutlinePen(4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(v);
        return;
    }
    case EyeStyle::Dizzy: {
        FillAndOutline(p, Ellipse(c, rx, ry), Qt::white);
        QPainterPath spiral(c);
        // 40 steps of 27 degrees make three full turns while the radius grows to 16.8, inside the
        // 19 by 23 eye. StarPhase times side spins the two spirals in opposite directions.
        for (int i = 1; i <= 40; ++i) {
            const double a = Rad(pose.StarPhase * side + i * 27);
            const double r = i * 0.42;
            spiral.lineTo(c + QPointF(r * std::cos(a), r * std::sin(a) * 1.15));
        }
        p.setPen(OutlinePen(2.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(spiral);
        return;
    }
    case EyeStyle::Normal:
        break;
    }
    const double open = Clamp01(pose.EyeOpen);
    // Below 0.08 the lids count as shut, and a single curved line replaces the eye.
    if (open < 0.08) {
        QPainterPath closed(QPointF(c.x() - rx, c.y() + 2));
        closed.quadTo(QPointF(c.x(), c.y() + 12), QPointF(c.x() + rx, c.y() + 2));
        p.setPen(OutlinePen(3.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(closed);
        return;
    }
    const QPainterPath eye = Ellipse(c, rx, ry);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(eye);
    p.save();
    // The clip keeps iris, pupil, highlights and lid inside the white.
    p.setClipPath(eye);
    const QPointF iris(c.x() + pose.LookX * 7, c.y() + 3 + pose.LookY * 8);
    const double size = std::clamp(pose.PupilSize, 0.4, 1.6);
    p.setBrush(kIris);
    // The iris grows with the square root of the clamped size and the pupil grows linearly, so at
    // 1.6 the pupil widens by 60 percent and the iris by about 26.
    p.drawEllipse(iris, 13 * std::sqrt(size), 14 * std::sqrt(size));
    p.setBrush(kPupil);
    p.drawEllipse(iris, 8.5 * size, 9.5 * size);
    p.setBrush(Qt::white);
    p.drawEllipse(iris + QPointF(-4.5, -5.5), 4.2, 4.2);
    p.drawEllipse(iris + QPointF(4, 4.5), 1.8, 1.8);
    if (open < 1.0) {
        // The lid edge falls from the eye's top as open drops; at 0.5 it reaches the centre line,
        // c.y - 23 + 23. The fur rectangle starts 2 above the eye so no white shows over it.
        const double lidY = c.y() - ry + (1 - open) * 2 * ry;
        p.setBrush(kFur);
        p.drawRect(QRectF(c.x() - rx - 2, c.y() - ry - 2, 2 * rx + 4, lidY - (c.y() - ry) + 2));
        p.setPen(OutlinePen(2.6));
        p.drawLine(QPointF(c.x() - rx, lidY), QPointF(c.x() + rx, lidY));
    }
    p.restore();
    // The outline is drawn after the clip is restored and over the lid, so the whole rim stays
    // visible.
    p.setPen(OutlinePen());
    p.setBrush(Qt::NoBrush);
    p.drawPath(eye);
}

void PaintBrows(QPainter& p, const Pose& pose)
{
    // Dizzy eyes draw no brows.
    if (pose.Eyes == EyeStyle::Dizzy)
        return;
    p.setPen(OutlinePen(3.2));
    p.setBrush(Qt::NoBrush);
    for (int side : {-1, 1}) {
        const double y = -38 - pose.BrowRaise * 7;
        // Crossed brows (BrowRaise < 0) drop their inner ends by 7 per unit, and raised brows lift
        // them by 3. At -1 a brow runs from y -24 at its inner end to -30 at its outer end,
        // slanting down towards the nose.
        const double inner = pose.BrowRaise < 0 ? -pose.BrowRaise * 7 : -pose.BrowRaise * 3;
        QPainterPath brow(QPointF(side * 22, y + inner));
        brow.quadTo(QPointF(side * 34, y - 5), QPointF(side * 46, y + 1));
        p.drawPath(brow);
    }
}

void PaintMuzzle(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kCream);
    p.drawEllipse(QPointF(-15, 30), 23, 18);
    p.drawEllipse(QPointF(15, 30), 23, 18);
    p.drawEllipse(QPointF(0, 40), 20, 16);
}

// The mouth outline at head-local origin (0, kMouthY); open is 0 .. 1.
QPainterPath OpenMouthShape(const Pose& pose)
{
    const double open = Clamp01(pose.MouthOpen);
    // At MouthOpen 0 the mouth is 5 deep and 14 wide; fully open with MouthWide 1 it is 43 deep
    // and 54 wide. MouthOpen 0.5 and MouthWide 0.5 give a depth of 24 and a half-width of 13.75.
    const double depth = 5 + open * 38;
    const double half = 7 + open * (7 + 13 * Clamp01(pose.MouthWide));
    QPainterPath mouth(QPointF(-half, kMouthY));
    // The upper lip dips to kMouthY - 1 in the middle, then two cubics draw the lower jaw down to
    // kMouthY + depth and back.
    mouth.quadTo(QPointF(-half * 0.5, kMouthY + 3), QPointF(0, kMouthY - 1));
    mouth.quadTo(QPointF(half * 0.5, kMouthY + 3), QPointF(half, kMouthY));
    mouth.cubicTo(QPointF(half * 1.05, kMouthY + depth * 0.8), QPointF(half * 0.55, kMouthY + depth),
                  QPointF(0, kMouthY + depth));
    mouth.cubicTo(QPointF(-half * 0.55, kMouthY + depth), QPointF(-half * 1.05, kMouthY + depth * 0.8),
                  QPointF(-half, kMouthY));
    mouth.closeSubpath();
    return mouth;
}

void PaintOpenMouth(QPainter& p, const Pose& pose)
{
    const QPainterPath mouth = OpenMouthShape(pose);
    const QRectF box = mouth.boundingRect();
    p.setPen(Qt::NoPen);
    p.setBrush(kMouth);
    p.drawPath(mouth);
    p.save();
    p.setClipPath(mouth);
    p.setBrush(kTongue);
    // Tongue and teeth are sized from the mouth's bounding box and clipped to it, so they scale
    // with the opening; the tongue keeps at least 4 units of height.
    p.drawEllipse(QPointF(0, box.bottom() - 2), box.width() * 0.34, std::max(4.0, box.height() * 0.32));
    p.setBrush(Qt::white);
    for (int side : {-1, 1}) {
        const double x = side * box.width() * 0.26;
        p.drawPolygon(QPolygonF({QPointF(x - 3.5, kMouthY - 2), QPointF(x + 3.5, kMouthY - 2),
                                 QPointF(x, kMouthY + 6)}));
    }
    p.restore();
    p.setPen(OutlinePen(2.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mouth);
}

void PaintClosedMouth(QPainter& p, const Pose& pose)
{
    // Smile is not clamped. At -1 the curve is -2, so the lines bow upwards into a frown; at 1 it
    // is 8.
    const double curve = 3 + 5 * pose.Smile;
    // The tongue is painted first so the mouth line lies over its top edge.
    if (pose.Tongue > 0.01) {
        QPainterPath tongue;
        tongue.addRoundedRect(QRectF(-7, kMouthY, 14, 6 + 14 * pose.Tongue), 7, 7);
        FillAndOutline(p, tongue, kTongue, 1.8);
    }
    QPainterPath mouth(QPointF(-16, kMouthY + 2 - curve * 0.3));
    mouth.quadTo(QPointF(-8, kMouthY + curve), QPointF(0, kMouthY));
    mouth.quadTo(QPointF(8, kMouthY + curve), QPointF(16, kMouthY + 2 - curve * 0.3));
    p.setPen(OutlinePen(2.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mouth);
}

void PaintMouth(QPainter& p, const Pose& pose)
{
    p.save();
    // Shifts the mouth by MouthSide * 14 and turns it up to 10 degrees about its own line at
    // kMouthY, rather than about the head centre.
    p.translate(pose.MouthSide * 14, 0);
    p.translate(0, kMouthY);
    p.rotate(pose.MouthSide * 10);
    p.translate(0, -kMouthY);
    if (pose.MouthOpen > 0.02)
        PaintOpenMouth(p, pose);
    else
        PaintClosedMouth(p, pose);
    p.restore();
    // nose over the top of the mouth
    QPainterPath nose;
    nose.moveTo(-8, 12);
    nose.quadTo(QPointF(0, 9), QPointF(8, 12));
    nose.quadTo(QPointF(2, 22), QPointF(0, 22));
    nose.quadTo(QPointF(-2, 22), QPointF(-8, 12));
    FillAndOutline(p, nose, kPink, 2);
}

void PaintWhiskersAndCheeks(QPainter& p, const Pose& pose)
{
    p.setPen(QPen(QColor(84, 50, 32, 200), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int side : {-1, 1}) {
        for (int i = 0; i < 3; ++i) {
            QPainterPath w(QPointF(side * 36, 28 + i * 6));
            w.quadTo(QPointF(side * 62, 22 + i * 7), QPointF(side * 88, 18 + i * 12));
            p.drawPath(w);
        }
    }
    if (pose.Blush > 0.01) {
        p.setPen(Qt::NoPen);
        // Blush 0.35 gives alpha int(89.25) = 89.
        p.setBrush(QColor(255, 130, 150, int(255 * Clamp01(pose.Blush))));
        for (int side : {-1, 1})
            p.drawEllipse(QPointF(side * 54, 24), 12, 7);
    }
}

void PaintForeheadStripes(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kFurDark);
    for (int i = -1; i <= 1; ++i) {
        QPainterPath s;
        const double x = i * 17;
        // The outer stripes start 4 units lower than the middle one.
        const double top = -kHeadRy + 2 + std::abs(i) * 4;
        s.moveTo(x - 5, top);
        s.quadTo(QPointF(x, top + 26), QPointF(x, top + 24));
        s.quadTo(QPointF(x, top + 26), QPointF(x + 5, top));
        s.closeSubpath();
        p.drawPath(s);
    }
}

void PaintFaceRed(QPainter& p, const Pose& pose, const QPainterPath& head)
{
    if (pose.FaceRed <= 0.01)
        return;
    p.save();
    // Clipped to the head outline so the tint stays on fur and tufts; the 220-wide rectangle
    // reaches past the tufts at x plus or minus 98.
    p.setClipPath(head);
    QLinearGradient red(0, -kHeadRy, 0, kHeadRy);
    // The tint is strongest at the top of the head: at FaceRed 1, alpha 170 fades to 60.
    red.setColorAt(0, QColor(255, 40, 30, int(170 * Clamp01(pose.FaceRed))));
    red.setColorAt(1, QColor(255, 40, 30, int(60 * Clamp01(pose.FaceRed))));
    p.fillRect(QRectF(-110, -kHeadRy - 10, 220, 2 * kHeadRy + 60), red);
    p.restore();
}

void PaintHead(QPainter& p, const Pose& pose)
{
    // Ears go first so the head covers their bases. Side -1, the viewer's left, takes EarRight,
    // the cat's own right ear.
    PaintEar(p, -1, pose.EarRight, pose);
    PaintEar(p, 1, pose.EarLeft, pose);
    const QPainterPath& head = HeadShape();
    FillAndOutline(p, head, kFur);
    PaintForeheadStripes(p);
    PaintMuzzle(p);
    PaintWhiskersAndCheeks(p, pose);
    PaintFaceRed(p, pose, head);
    // The outline is stroked again because the stripes, muzzle, whiskers and red tint would
    // otherwise cover parts of it.
    p.setPen(OutlinePen());
    p.setBrush(Qt::NoBrush);
    p.drawPath(head);
    PaintEye(p, pose, -1);
    PaintEye(p, pose, 1);
    PaintBrows(p, pose);
    PaintMouth(p, pose);
}

// ---- props ---------------------------------------------------------------------------

// Where bites come off a prop, from its far end inwards (prop-local coordinates).
std::vector<QPointF> BiteMarks(Prop prop)
{
    // Each list runs from the far end towards the paw, and its length is the number of bites the
    // prop takes. The wand and None have no marks, so PaintProp always draws them whole.
    switch (prop) {
    case Prop::Chilli: return {{10, -50}, {8, -38}, {5, -26}, {2, -14}};
    case Prop::Sandwich: return {{78, -14}, {64, -14}, {50, -14}, {36, -14}, {22, -14}};
    case Prop::Cake: return {{38, -30}, {28, -28}, {18, -26}, {8, -24}};
    case Prop::IceCream: return {{0, -50}, {0, -40}, {0, -30}, {0, -20}};
    case Prop::Watermelon: return {{46, -32}, {30, -40}, {12, -42}, {-6, -40}, {-22, -34}};
    case Prop::BubbleWand:
    case Prop::None: break;
    }
    return {};
}

void PaintChilli(QPainter& p)
{
    QPainterPath pepper(QPointF(-6, -2));
    pepper.cubicTo(QPointF(-10, -24), QPointF(2, -44), QPointF(14, -56));
    pepper.cubicTo(QPointF(8, -38), QPointF(10, -18), QPointF(8, -2));
    pepper.closeSubpath();
    FillAndOutline(p, pepper, QColor(226, 40, 36));
    p.setPen(QPen(QColor(255, 150, 140), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-2, -12), QPointF(2, -30));
    QPainterPath stem(QPointF(-8, -2));
    stem.quadTo(QPointF(0, 6), QPointF(10, -2));
    stem.lineTo(QPointF(4, 8));
    FillAndOutline(p, stem, QColor(80, 170, 70), 1.8);
}

void PaintSandwich(QPainter& p)
{
    QPainterPath loaf;
    loaf.addRoundedRect(QRectF(-8, -24, 94, 22), 11, 11);
    // Lettuce and cheese go first, so the loaf and its outline lie over their tops.
    p.setPen(OutlinePen(1.8));
    p.setBrush(QColor(120, 200, 90));
    QPainterPath lettuce(QPointF(-4, -4));
    for (int i = 0; i < 9; ++i)
        lettuce.quadTo(QPointF(i * 10 + 1, 6), QPointF(i * 10 + 6, -4));
    p.drawPath(lettuce);
    p.setBrush(QColor(250, 210, 80));
    p.drawRect(QRectF(0, -8, 80, 6));
    FillAndOutline(p, loaf, QColor(226, 164, 92));
    p.setPen(QPen(QColor(190, 120, 60), 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(6 + i * 20, -20), QPointF(14 + i * 20, -12));
}

void PaintCake(QPainter& p)
{
    QPainterPath slice;
    slice.addPolygon(QPolygonF({QPointF(-10, 0), QPointF(-10, -26), QPointF(44, -34), QPointF(44, -8)}));
    slice.closeSubpath();
    FillAndOutline(p, slice, QColor(250, 226, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 90, 60));
    p.drawPolygon(QPolygonF({QPointF(-9, -13), QPointF(43, -21), QPointF(43, -17), QPointF(-9, -9)}));
    QPainterPath icing(QPointF(-12, -26));
    icing.lineTo(QPointF(46, -34));
    for (int i = 0; i < 5; ++i)
        icing.quadTo(QPointF(40 - i * 12, -22 + (i % 2) * 4 - i * 1.6), QPointF(34 - i * 12, -31 + i * 1.5));
    icing.lineTo(QPointF(-12, -20));
    icing.closeSubpath();
    FillAndOutline(p, icing, QColor(250, 160, 196), 1.8);
    FillAndOutline(p, Ellipse(QPointF(16, -38), 6, 6), QColor(220, 30, 50), 1.8);
}

void PaintIceCream(QPainter& p)
{
    QPainterPath cone;
    cone.addPolygon(QPolygonF({QPointF(-13, -6), QPointF(13, -6), QPointF(0, 34)}));
    cone.closeSubpath();
    FillAndOutline(p, cone, QColor(222, 170, 100));
    p.setPen(QPen(QColor(180, 124, 60), 1.4));
    p.drawLine(QPointF(-8, 4), QPointF(6, 16));
    p.drawLine(QPointF(8, 4), QPointF(-4, 20));
    FillAndOutline(p, Ellipse(QPointF(0, -16), 15, 13), QColor(250, 170, 200));
    FillAndOutline(p, Ellipse(QPointF(0, -36), 13, 12), QColor(170, 232, 200));
}

void PaintWatermelon(QPainter& p)
{
    QPainterPath rind;
    rind.moveTo(-40, -20);
    rind.cubicTo(QPointF(-30, 12), QPointF(50, 12), QPointF(60, -20));
    rind.closeSubpath();
    QPainterPath flesh;
    flesh.moveTo(-40, -20);
    flesh.cubicTo(QPointF(-36, -60), QPointF(56, -60), QPointF(60, -20));
    flesh.closeSubpath();
    FillAndOutline(p, rind, QColor(80, 170, 80));
    FillAndOutline(p, flesh, QColor(240, 80, 90));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 30, 30));
    for (int i = 0; i < 6; ++i)
        p.drawEllipse(QPointF(-24 + i * 14, -30 - (i % 2) * 8), 2, 3);
}

void PaintWand(QPainter& p)
{
    p.setPen(QPen(QColor(230, 120, 170), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, 4), QPointF(14, -34));
    p.setPen(QPen(QColor(230, 120, 170), 3.4));
    p.setBrush(QColor(200, 230, 255, 90));
    p.drawEllipse(QPointF(18, -46), 11, 11);
}

void PaintPropShape(QPainter& p, Prop prop)
{
    switch (prop) {
    case Prop::Chilli: PaintChilli(p); break;
    case Prop::Sandwich: PaintSandwich(p); break;
    case Prop::Cake: PaintCake(p); break;
    case Prop::IceCream: PaintIceCream(p); break;
    case Prop::Watermelon: PaintWatermelon(p); break;
    case Prop::BubbleWand: PaintWand(p); break;
    case Prop::None: break;
    }
}

void PaintProp(QPainter& p, const Pose& pose, QPointF paw)
{
    if (pose.Held == Prop::None)
        return;
    const std::vector<QPointF> bites = BiteMarks(pose.Held);
    // PropBite scaled to a count of bites: 0.5 on the sandwich's five marks gives 2.5.
    const double bitten = Clamp01(pose.PropBite) * double(bites.size());
    // Once every mark is bitten, to within 0.01, the prop is not drawn at all.
    if (!bites.empty() && bitten >= double(bites.size()) - 0.01)
        return;
    p.save();
    p.translate(paw);
    p.rotate(pose.PropAngle);
    QPainterPath keep;
    // A 240-unit square around the paw covers the whole prop; bite circles cut from it become
    // holes in the clip.
    keep.addRect(QRectF(-120, -120, 240, 240));
    for (size_t i = 0; i < bites.size() && double(i) < bitten; ++i) {
        // Each started bite reaches its full radius of 12 after 0.6 of a bite. With bitten 2.5,
        // bites 0 and 1 cut 12 and bite 2 cuts 12 * 0.9 = 10.8.
        const double r = 12 * std::min(1.0, bitten - double(i) + 0.4);
        keep = keep.subtracted(Ellipse(bites[i], r, r));
    }
    p.setClipPath(keep);
    PaintPropShape(p, pose.Held);
    p.restore();
}

// ---- arms, effects -------------------------------------------------------------------

void PaintArm(QPainter& p, QPointF shoulder, QPointF paw, double side)
{
    const QPointF mid = (shoulder + paw) / 2;
    const QPointF along = paw - shoulder;
    const double length = std::hypot(along.x(), along.y());
    // The unit normal bends the arm 6 units sideways, in opposite directions for the two sides. A
    // zero-length arm gets a zero normal instead of a division by zero.
    const QPointF normal = length > 0 ? QPointF(-along.y(), along.x()) / length : QPointF();
    QPainterPath arm(shoulder);
    arm.quadTo(mid + normal * (6 * side), paw);
    Limb(p, arm, 18, kFur);
    FillAndOutline(p, Ellipse(paw, 11.5, 10.5), kCream);
    p.setPen(OutlinePen(1.4));
    p.drawLine(paw + QPointF(-3.5, 3), paw + QPointF(-3.5, 9));
    p.drawLine(paw + QPointF(3.5, 3), paw + QPointF(3.5, 9));
}

void PaintStars(QPainter& p, const Pose& pose, const Rig& rig)
{
    if (pose.Stars <= 0.01)
        return;
    // Mapped through the head transform, so the ring follows head offset, tilt and squash; the
    // painter's body transform then adds the lean.
    const QPointF centre = rig.Head.map(QPointF(0, -kHeadRy - 6));
    p.save();
    p.setOpacity(Clamp01(pose.Stars));
    for (int i = 0; i < 5; ++i) {
        const double a = Rad(pose.StarPhase + i * 72);
        // Stars on the lower half of the ellipse, where sin is positive, draw larger: their outer
        // radius reaches 14, against 9 at the top.
        const double depth = (std::sin(a) + 1) / 2;
        const QPointF at(centre.x() + 78 * std::cos(a), centre.y() + 16 * std::sin(a));
        FillAndOutline(p, Star(at, 9 + 5 * depth, 4 + 2 * depth, pose.StarPhase * 2), QColor(255, 214, 60), 1.8);
    }
    p.restore();
}

void PaintHearts(QPainter& p, const Pose& pose, const Rig& rig)
{
    if (pose.Hearts <= 0.01)
        return;
    const QPointF origin = rig.Head.map(QPointF(60, -70));
    for (int i = 0; i < 3; ++i) {
        // Three hearts a third of a cycle apart; sin(t * pi) fades each one in and out at the ends
        // of its 90-unit rise.
        const double t = std::fmod(pose.HeartPhase + i / 3.0, 1.0);
        const double fade = std::sin(t * kPi);
        p.setOpacity(Clamp01(pose.Hearts) * fade);
        const QPointF at(origin.x() + i * 14 - 10 + 10 * std::sin(t * 2 * kPi + i), origin.y() - t * 90 + i * 6);
        FillAndOutline(p, Heart(at, 8 + 3 * t), QColor(255, 96, 130), 1.8);
    }
    // Opacity is reset by hand here instead of by save and restore.
    p.setOpacity(1);
}

void PaintFlames(QPainter& p, const Pose& pose, const Rig& rig)
{
    if (pose.Flames <= 0.01)
        return;
    const double f = Clamp01(pose.Flames);
    // The flame root follows MouthSide and sits 20 units further down the head at MouthOpen 1.
    const QPointF mouth = rig.Head.map(QPointF(pose.MouthSide * 14, kMouthY + 10 + 20 * pose.MouthOpen));
    const QColor colours[] = {QColor(240, 60, 30), QColor(255, 150, 40), QColor(255, 230, 90)};
    for (int layer = 0; layer < 3; ++layer) {
        // Three layers at 1, 0.72 and 0.44 of the size, red to yellow, so each brighter, smaller
        // layer lies on the one before.
        const double scale = f * (1.0 - layer * 0.28);
        for (int i = -2; i <= 2; ++i) {
            const double flicker = 0.8 + 0.2 * std::sin(Rad(pose.StarPhase * 3 + i * 70 + layer * 40));
            // Five tongues: the middle one is 70 long at full size and the outer pair 42. The
            // flicker, driven by StarPhase, scales them between 0.8 and 1.
            const double length = (70 - std::abs(i) * 14) * scale * flicker;
            const double spread = i * 14 * scale;
            QPainterPath flame(mouth + QPointF(spread * 0.3 - 8 * scale, 0));
            flame.quadTo(mouth + QPointF(spread - 14 * scale, length * 0.5), mouth + QPointF(spread * 1.4, length));
            flame.quadTo(mouth + QPointF(spread + 14 * scale, length * 0.5), mouth + QPointF(spread * 0.3 + 8 * scale, 0));
            flame.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(colours[layer]);
            p.drawPath(flame);
        }
    }
}

void PaintShiver(QPainter& p, const Pose& pose, const Rig& rig)
{
    if (pose.Shiver <= 0.01)
        return;
    p.save();
    p.setOpacity(Clamp01(pose.Shiver));
    p.setPen(QPen(QColor(90, 160, 230), 2.4, Qt::SolidLine, Qt::RoundCap));
    for (int side : {-1, 1}) {
        for (int i = 0; i < 3; ++i) {
            // Beside the head at x 104..110, past its 84 radius and the tufts' 98, and mapped so
            // the lines follow the head.
            const QPointF a = rig.Head.map(QPointF(side * (104 + i * 3), -30 + i * 22));
            QPainterPath zig(a);
            zig.lineTo(a + QPointF(side * 6, 4));
            zig.lineTo(a + QPointF(0, 8));
            zig.lineTo(a + QPointF(side * 6, 12));
            p.drawPath(zig);
        }
    }
    p.restore();
}

void PaintSeeds(QPainter& p, const Pose& pose, const Rig& rig)
{
    if (pose.Seeds < 0)
        return;
    const QPointF mouth = rig.Head.map(QPointF(pose.MouthSide * 14 + 8, kMouthY + 6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 30, 30));
    for (int i = 0; i < 3; ++i) {
        // Three seeds spat 4 frames apart, each shown for its first 16 frames.
        const double age = pose.Seeds - i * 4;
        if (age < 0 || age > 16)
            continue;
        // The y offset -7 age + 0.8 age squared makes each seed rise, peak near age 4.4 and fall.
        // At age 10 the first seed is 90 right of the mouth and 10 below it.
        p.drawEllipse(mouth + QPointF(age * 9 + i * 3, -age * 7 + age * age * 0.8), 2.4, 3.4);
    }
}

// Bubbles are blown from in front of the mouth during the first frames of BubbleTime and
// then float up on their own, so they stay put when the paw moves.
void PaintBubbles(QPainter& p, const Pose& pose)
{
    if (pose.BubbleTime < 0)
        return;
    // A fixed scene point; here the painter carries no body offset or lean.
    const QPointF origin(146, 214);
    constexpr double blowFrames = 34;
    constexpr double lifeFrames = 40;
    // One bubble every 2.5 frames while k * 2.5 < 34, so k runs 0..13, fourteen bubbles in all.
    for (int k = 0; k * 2.5 < blowFrames; ++k) {
        const double age = pose.BubbleTime - k * 2.5;
        // Later bubbles are younger, so the first unborn one ends the loop.
        if (age < 0)
            break;
        if (age > lifeFrames)
            continue;
        // Hashes of k fix each bubble's drift, size and height jitter, so the same bubble looks
        // alike from frame to frame.
        const double drift = (Hash01(uint32_t(k) * 7u + 3u) - 0.5) * 7;
        // The full radius lies between 5 and 14; a bubble starts at 40 percent of it and reaches
        // full size at age 2.4.
        const double r = (5 + 9 * Hash01(uint32_t(k) * 13u + 1u)) * std::min(1.0, 0.4 + age / 4);
        const QPointF at(origin.x() + drift * age + 6 * std::sin(age * 0.5 + k),
                         origin.y() - 5 * age - Hash01(uint32_t(k)) * 6);
        // Full opacity until age 32, then fading to nothing at 40.
        p.setOpacity(std::min(1.0, (lifeFrames - age) / 8));
        p.setPen(QPen(QColor(120, 170, 230), 1.6));
        QRadialGradient film(at + QPointF(-r * 0.3, -r * 0.3), r * 1.3);
        film.setColorAt(0, QColor(255, 255, 255, 150));
        film.setColorAt(0.6, QColor(200, 230, 255, 60));
        film.setColorAt(1, QColor(230, 180, 255, 110));
        p.setBrush(film);
        p.drawEllipse(at, r, r);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawEllipse(at + QPointF(-r * 0.4, -r * 0.4), r * 0.22, r * 0.22);
    }
    p.setOpacity(1);
}

void PaintFartCloud(QPainter& p, const Pose& pose)
{
    if (pose.FartCloud <= 0.01)
        return;
    // Capped at 1.2. The cloud follows BodyX and BodyY but not Lean, since it is painted outside
    // the body transform.
    const double s = std::min(1.2, pose.FartCloud);
    const QPointF c(kTailBase.x() + 34 + pose.BodyX, 398 + pose.BodyY - 10 * s);
    p.save();
    // Reaches its full 0.85 opacity at FartCloud 0.625.
    p.setOpacity(std::min(1.0, pose.FartCloud * 1.6) * 0.85);
    const QPointF puffs[] = {{0, 0}, {-18, 8}, {18, 6}, {-8, -14}, {12, -16}, {28, -6}};
    const double radii[] = {22, 16, 18, 16, 15, 12};
    p.setPen(QPen(QColor(120, 150, 60), 2));
    p.setBrush(QColor(180, 210, 100));
    for (int i = 0; i < 6; ++i)
        p.drawEllipse(c + puffs[i] * (0.6 + 0.6 * s), radii[i] * s, radii[i] * s);
    p.setPen(QPen(QColor(110, 140, 50), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = -1; i <= 1; ++i) {
        const QPointF base = c + QPointF(i * 16, -34 * s);
        QPainterPath wave(base);
        wave.quadTo(base + QPointF(6, -8), base + QPointF(0, -14));
        wave.quadTo(base + QPointF(-6, -20), base + QPointF(0, -26));
        p.drawPath(wave);
    }
    p.restore();
}

void PaintScratches(QPainter& p, const Pose& pose)
{
    if (pose.Scratches <= 0.01)
        return;
    const QPointF marks[] = {{110, 150}, {196, 214}, {136, 262}, {214, 120}, {92, 300}, {176, 318}};
    // Scratches counts marks: 2.5 draws marks 0 and 1 whole and mark 2 at half length. Each mark
    // is three lines with a grey shadow 1.5 units down and right.
    for (int m = 0; m < 6 && m < pose.Scratches; ++m) {
        const double part = std::min(1.0, pose.Scratches - m);
        for (int line = 0; line < 3; ++line) {
            const QPointF start = marks[m] + QPointF(line * 11, line * 3);
            const QPointF end = start + QPointF(30, 62) * part;
            p.setPen(QPen(QColor(90, 100, 110, 120), 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(start + QPointF(1.5, 1.5), end + QPointF(1.5, 1.5));
            p.setPen(QPen(QColor(255, 255, 255, 230), 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(start, end);
        }
    }
}

void PaintFrontPaw(QPainter& p, const Pose& pose)
{
    if (pose.PawFront <= 0.01)
        return;
    // The paw rises from y 520, below the 480 frame, at PawFront 0 to 270 at 1; its x sways with
    // Scratches.
    const QPointF c(178 + 10 * std::sin(pose.Scratches * 2.4), 480 + 40 - 250 * Clamp01(pose.PawFront));
    p.save();
    FillAndOutline(p, Ellipse(c + QPointF(0, 120), 48, 120), kFur, 3);
    FillAndOutline(p, Ellipse(c, 52, 46), kCream, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(kPink);
    p.drawEllipse(c + QPointF(0, 10), 20, 16);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(c + QPointF(-30 + i * 20, -24 + std::abs(i - 1.5) * 6), 8, 9);
    p.restore();
}

QPointF PawPosition(const Pose& pose, bool left, const Rig& rig)
{
    const QPointF rest = left ? kPawLeftRest : kPawRightRest;
    // Paws sink 0.6 of BodyDrop while the shoulders sink 0.8 of it, so squashing shortens the arms
    // slightly.
    return rest + QPointF(left ? pose.PawLeftX : pose.PawRightX,
                          (left ? pose.PawLeftY : pose.PawRightY) + rig.BodyDrop * 0.6);
}

} // namespace

// The backdrop never changes, so it is painted once per renderer and copied under every frame.
PuppetRenderer::PuppetRenderer() : backdrop(PaintBackdrop()) {}

QImage PuppetRenderer::Render(const Pose& pose) const
{
    QImage frame;
    Render(pose, frame);
    return frame;
}

void PuppetRenderer::Render(const Pose& pose, QImage& frame) const
{
    // A frame of the same size and format is reused only when no other QImage shares its data.
    // Otherwise a fresh buffer is allocated, so writing through bits() never triggers a hidden
    // copy or changes another image.
    if (frame.size() != backdrop.size() || frame.format() != backdrop.format() || frame.isDetached() == false)
        frame = QImage(backdrop.size(), backdrop.format());
    // Copies the backdrop's pixels over the frame in one block instead of painting them.
    std::memcpy(frame.bits(), backdrop.constBits(), size_t(backdrop.sizeInBytes()));
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    // After scaling, all character geometry is given in scene units.
    p.scale(SceneScale, SceneScale);
    PaintCharacter(p, pose);
}

void PuppetRenderer::PaintCharacter(QPainter& p, const Pose& pose)
{
    const Rig rig = MakeRig(pose);
    // shadow on the floor, smaller when the cat is in the air
    const double air = std::max(0.0, -pose.BodyY);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // Drawn before the body transform, so the shadow stays on the ground and follows only BodyX.
    p.drawEllipse(QPointF(160 + pose.BodyX, kGround), 74 - air * 0.4, 10 - air * 0.05);

    p.save();
    // Lean rotates about the foot point (160, kGround), which moves along with the body offset.
    p.translate(pose.BodyX, pose.BodyY);
    p.translate(160, kGround);
    p.rotate(pose.Lean);
    p.translate(-160, -kGround);

    // The tail goes behind the body, the feet over its bottom, and the head over its top.
    PaintTail(p, pose);
    PaintBody(p, pose, rig);
    PaintFoot(p, kFootRight, pose.FootRightLift, pose.FootRightAngle, true);
    PaintFoot(p, kFootLeft, pose.FootLeftLift, pose.FootLeftAngle, false);

    p.save();
    // Combined with the current transform, so the head also takes the body offset, the lean and
    // the scene scale.
    p.setTransform(rig.Head, true);
    PaintHead(p, pose);
    p.restore();

    const QPointF pawRight = PawPosition(pose, false, rig);
    const QPointF pawLeft = PawPosition(pose, true, rig);
    const QPointF drop(0, rig.BodyDrop * 0.8);
    // The left arm (the viewer's right) goes first. The prop is painted before the right arm so
    // that paw lies over the prop's base.
    PaintArm(p, kShoulderLeft + drop, pawLeft, 1);
    PaintProp(p, pose, pawRight);
    PaintArm(p, kShoulderRight + drop, pawRight, -1);

    // Inside the body transform, so these effects lean with the cat.
    PaintFlames(p, pose, rig);
    PaintSeeds(p, pose, rig);
    PaintShiver(p, pose, rig);
    PaintStars(p, pose, rig);
    PaintHearts(p, pose, rig);
    p.restore();

    // After the restore, these are placed in plain scene coordinates.
    PaintBubbles(p, pose);
    PaintFartCloud(p, pose);
    PaintFrontPaw(p, pose);
    PaintScratches(p, pose);
}

} // namespace AssetGen
