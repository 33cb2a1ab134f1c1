/*
 * Paints the still pictures: the splash screens draw a sky with a sun and the waving character
 * scaled into it, the closing still renders that same pose through the PuppetRenderer, and the
 * listening badge paints sky and a listening pose clipped to a circle with a ring.
 */
#include "tools/assetgen/ImageAssets.h"

#include "tools/assetgen/PuppetRenderer.h"

#include <QPainter>
#include <QPainterPath>

namespace AssetGen {

namespace {

Pose Waving()
{
    Pose p;
    p.Eyes = EyeStyle::Happy;
    p.Smile = 1;
    p.MouthOpen = 0.45;
    p.Blush = 0.7;
    p.HeadTilt = -6;
    p.PawLeftX = 30;
    p.PawLeftY = -150;
    p.TailAngle = 15;
    return p;
}

// A soft sky with a warm sun behind the character.
void PaintSky(QPainter& p, QRectF area)
{
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(150, 210, 240));
    sky.setColorAt(1, QColor(236, 248, 255));
    p.fillRect(area, sky);
    QRadialGradient sun(area.center() + QPointF(0, -area.height() * 0.08), area.height() * 0.42);
    sun.setColorAt(0, QColor(255, 236, 160));
    sun.setColorAt(1, QColor(255, 236, 160, 0));
    p.fillRect(area, sun);
}

// The character (a 320 x 480 scene) scaled to `height` pixels with its centre at x.
void PaintCharacterAt(QPainter& p, const Pose& pose, double centreX, double top, double height)
{
    p.save();
    // Scene x 160 is the middle of the 320-wide scene, so translating by centreX - 160 · scale
    // centres it; e.g. a height of 1049.6 gives a scale of about 2.19.
    const double scale = height / 480.0;
    p.translate(centreX - 160 * scale, top);
    p.scale(scale, scale);
    PuppetRenderer::PaintCharacter(p, pose);
    p.restore();
}

QImage Splash(int width, int height)
{
    // RGB32 without alpha, since the sky fills every pixel.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    PaintSky(p, QRectF(0, 0, width, height));
    // For 720 x 1280 the character is 1049.6 px tall with its top at 204.8, leaving 2% of the
    // height below its scene.
    const double characterHeight = height * 0.82;
    PaintCharacterAt(p, Waving(), width / 2.0, height - characterHeight - height * 0.02, characterHeight);
    return image;
}

} // namespace

QImage ImageAssets::SplashPortrait()
{
    return Splash(720, 1280);
}

QImage ImageAssets::SplashWide()
{
    return Splash(1280, 720);
}

QImage ImageAssets::ClosingStill(const PuppetRenderer& renderer)
{
    return renderer.Render(Waving());
}

QImage ImageAssets::ListenBadge()
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath badge;
    badge.addEllipse(QRectF(4, 4, 192, 192));
    // Sky and character stay inside the circle; the corners keep the transparent fill.
    p.setClipPath(badge);
    PaintSky(p, QRectF(0, 0, 200, 200));
    Pose listening;
    listening.HeadTilt = 10;
    listening.EarLeft = listening.EarRight = -12;
    listening.BrowRaise = 0.5;
    listening.LookX = 0.3;
    // the head (scene centre y 196) in the middle of the badge, ears inside the rim
    PaintCharacterAt(p, listening, 100, -64, 480 * 0.85);
    // Clipping is off so the rim is stroked across the clip edge and covers the cut border.
    p.setClipping(false);
    p.setPen(QPen(QColor(70, 120, 190), 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4, 4, 192, 192));
    return image;
}

} // namespace AssetGen
