/*
 * Draws the shared interface pictures: framed boxes, round buttons, a switch, the two parts of the
 * masked progress bar, a coin and a currency button. Most pictures start from Blank or RoundedBox.
 * Compound ones paint smaller pictures into a larger blank image. Stretchable boxes are wrapped by
 * NinePatch in a one-pixel border of black markers. All pairs each file name with a picture built
 * afresh on every call.
 */
#include "tools/assetgen/UiImageAssets.h"

#include <QPainter>
#include <QPainterPath>

namespace AssetGen {

namespace {

const QColor Outline(70, 120, 190);
const QColor Cream(255, 250, 238);
const QColor Leaf(96, 186, 110);
const QColor LeafDark(58, 140, 76);
const QColor Sun(255, 204, 84);
const QColor SunDark(222, 160, 40);
const QColor Berry(232, 92, 96);
const QColor Sky(110, 170, 230);
const QColor Stone(200, 206, 214);

QImage Blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A rounded box with a soft top-lit gradient and an outline.
QImage RoundedBox(int width, int height, double radius, QColor fill, QColor outline, double outlineWidth)
{
    QImage image = Blank(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The box is inset by half the outline width so the stroke, which is centred on the path,
    // stays inside the image.
    const QRectF box = QRectF(0, 0, width, height).adjusted(outlineWidth / 2, outlineWidth / 2, -outlineWidth / 2, -outlineWidth / 2);
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, fill.lighter(112));
    shade.setColorAt(1, fill);
    p.setBrush(shade);
    p.setPen(outlineWidth > 0 ? QPen(outline, outlineWidth) : Qt::NoPen);
    p.drawRoundedRect(box, radius, radius);
    return image;
}

QImage Circle(int size, QColor fill, QColor outline)
{
    // A radius of half the size makes a full circle, and the outline is size/16 wide: 4 pixels at
    // 64.
    return RoundedBox(size, size, size / 2.0, fill, outline, size / 16.0);
}

QImage CloseButton()
{
    QImage image = Circle(64, Berry, Berry.darker(130));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(22, 22), QPointF(42, 42));
    p.drawLine(QPointF(42, 22), QPointF(22, 42));
    return image;
}

QImage InfoButton()
{
    QImage image = Circle(64, Sky, Outline);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 19), 4.5, 4.5);
    p.drawRoundedRect(QRectF(27.5, 27, 9, 22), 4, 4);
    return image;
}

QImage Coin(int size)
{
    QImage image = Circle(size, Sun, SunDark);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(SunDark, size / 14.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(size * 0.22, size * 0.22, size * 0.56, size * 0.56));
    return image;
}

// A rounded leaf-green pill with a coin at its left: the currency counter button.
QImage CurrencyButton()
{
    QImage image = Blank(160, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The pill starts at x 20 so the 60-pixel coin, drawn after it at (2, 2), overlaps and covers
    // the pill's left end.
    p.drawImage(QPointF(20, 8), RoundedBox(136, 48, 24, QColor(60, 80, 110), Outline, 3));
    p.drawImage(QPointF(2, 2), Coin(60));
    return image;
}

QImage SwitchHandle()
{
    QImage image = Blank(48, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // The shadow is centred 3 pixels below the handle: its centre is (24, 26) and the handle's is
    // (24, 23). It is drawn first so the handle covers most of it.
    p.drawEllipse(QRectF(5, 7, 38, 38));
    p.drawImage(QPointF(4, 3), Circle(40, Cream, Stone.darker(120)));
    return image;
}

// The strip that slides in the masked progress bar: its left half the candy-striped fill
// (rounded at its leading end), its right half the empty track. The bar shows the right
// half at 0 and the left half at 1.
QImage ProgressStrip()
{
    // The width is twice 236, one half for the fill and one for the track. The opaque fill paints
    // the whole image in the empty-track colour first.
    QImage image(472, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(214, 226, 238));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath fill;
    // The clip starts at x −24, so the rounding at its left falls outside the image and leaves
    // that end square. Only the fill's right end at x 236 is rounded, with radius 24.
    fill.addRoundedRect(QRectF(-24, 0, 236 + 24, 48), 24, 24);
    p.setClipPath(fill);
    QLinearGradient shade(0, 0, 0, 48);
    shade.setColorAt(0, Leaf.lighter(118));
    shade.setColorAt(1, LeafDark);
    p.fillRect(image.rect(), shade);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 50));
    // Each stripe is 16 pixels wide and leans 48 pixels across the bar's height, with a stripe
    // every 32 pixels. Starting at x −48 makes the first stripe reach the left edge.
    for (int x = -48; x < 236; x += 32) {
        const QPointF stripe[] = {{double(x), 48}, {x + 16.0, 48}, {x + 64.0, 0}, {x + 48.0, 0}};
        p.drawPolygon(stripe, 4);
    }
    return image;
}

// The frame over the masked bar: opaque around a rounded window of 242 x 40, with corners
// tight enough to cover the square ends of the strip beneath.
QImage ProgressOverlay()
{
    QImage image = Blank(252, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0, 0, 252, 48), 6, 6);
    QPainterPath window;
    // The window is inset 5 pixels at the sides and 4 at the top and bottom: 252 − 10 = 242 and 48
    // − 8 = 40. Its 20-pixel radius matches the bar's rounded look.
    window.addRoundedRect(QRectF(5, 4, 242, 40), 20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(Outline);
    p.drawPath(frame.subtracted(window));
    p.setBrush(QColor(255, 255, 255, 70));
    // A faint white gloss line across the top of the window.
    p.drawRoundedRect(QRectF(16, 7, 220, 8), 4, 4);
    return image;
}

} // namespace

// Wraps `inner` in a one-pixel border of black marker runs. The top and left runs mark the
// stretchable columns and rows, and the bottom and right runs mark the content area. Example: a 64
// × 64 box with 16-pixel stretch margins gives a 66-pixel image whose top run covers x 17 to 48.
// Those are inner columns 16 to 47, 32 pixels in all.
QImage UiImageAssets::NinePatch(const QImage& inner, QMargins stretch, QMargins content)
{
    const int w = inner.width() + 2;
    const int h = inner.height() + 2;
    QImage image = Blank(w, h);
    {
        QPainter p(&image);
        p.drawImage(1, 1, inner);
    }
    // Markers are set pixel by pixel: exact black, no smoothing.
    const QRgb marker = qRgba(0, 0, 0, 255);
    for (int x = 1 + stretch.left(); x <= w - 2 - stretch.right(); ++x)
        image.setPixel(x, 0, marker);
    for (int y = 1 + stretch.top(); y <= h - 2 - stretch.bottom(); ++y)
        image.setPixel(0, y, marker);
    for (int x = 1 + content.left(); x <= w - 2 - content.right(); ++x)
        image.setPixel(x, h - 1, marker);
    for (int y = 1 + content.top(); y <= h - 2 - content.bottom(); ++y)
        image.setPixel(w - 1, y, marker);
    return image;
}

std::vector<UiImageAssets::Picture> UiImageAssets::All()
{
    const QMargins corners16(16, 16, 16, 16);
    // The pressed button swaps the top and bottom content margins, 6/8 to 8/6, so its label sits 2
    // pixels lower while pressed.
    return {
        {"dialog_background.9.png", NinePatch(RoundedBox(64, 64, 16, Cream, Outline, 4), corners16, QMargins(12, 12, 12, 12))},
        {"button_background.9.png", NinePatch(RoundedBox(64, 48, 20, Leaf, LeafDark, 3), QMargins(22, 22, 22, 22), QMargins(16, 6, 16, 8))},
        {"button_background_pressed.9.png", NinePatch(RoundedBox(64, 48, 20, LeafDark, LeafDark.darker(120), 3), QMargins(22, 22, 22, 22), QMargins(16, 8, 16, 6))},
        {"counter_background.9.png", NinePatch(RoundedBox(48, 40, 18, QColor(60, 80, 110), Outline, 3), QMargins(20, 18, 20, 18), QMargins(14, 4, 14, 4))},
        {"switch_background.png", RoundedBox(100, 48, 24, Stone, Stone.darker(120), 3)},
        {"switch_background_on.png", RoundedBox(100, 48, 24, Leaf, LeafDark, 3)},
        {"switch_handle.png", SwitchHandle()},
        {"progress_strip.png", ProgressStrip()},
        {"progress_overlay.png", ProgressOverlay()},
        {"close_button.png", CloseButton()},
        {"info_button.png", InfoButton()},
        {"currency_button.png", CurrencyButton()},
        {"coin.png", Coin(64)},
    };
}

} // namespace AssetGen
