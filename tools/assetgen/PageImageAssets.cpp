/*
 * Draws three framework pictures with QPainter and pairs each with a file path relative to an
 * Images folder below the package. All builds them fresh on each call, in a fixed order. Write
 * calls All, saves each picture as PNG, creating whatever subfolders its path names, and sums the
 * sizes of the saved files. The header pill goes through UiImageAssets::NinePatch before it is
 * returned, so the saved file holds NinePatch's result rather than the bare drawing.
 */
#include "tools/assetgen/PageImageAssets.h"

#include "tools/assetgen/UiImageAssets.h"

#include <QPainter>
#include <QPainterPath>

#include <stdexcept>

namespace AssetGen {

namespace {

const QColor Gold(255, 204, 64);
const QColor GoldDark(196, 136, 24);
const QColor Ink(40, 60, 90);
const QColor Leaf(90, 170, 110);

QImage Blank(int width, int height)
{
    // QImage leaves new pixel memory uninitialised, so the transparent fill is what keeps the
    // undrawn corners clear.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A gold coin with a raised rim and a star-like sparkle.
QImage CoinList()
{
    // The rim ellipse spans 4..60 and its 4-unit pen reaches 2 units further each way, so the
    // stroke stays inside the 64-pixel square.
    QImage image = Blank(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(GoldDark, 4));
    p.setBrush(Gold);
    p.drawEllipse(QRectF(4, 4, 56, 56));
    p.setPen(QPen(GoldDark, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(15, 15, 34, 34));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(QRectF(18, 14, 10, 7));
    return image;
}

// A dark translucent pill; its content area leaves room for the coin at the left.
QImage HeaderStatus()
{
    QImage inner = Blank(120, 64);
    QPainter p(&inner);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 200), 3));
    p.setBrush(QColor(20, 30, 50, 200));
    p.drawRoundedRect(QRectF(2, 2, 116, 60), 30, 30);
    // Ends painting before the image is handed on, so every stroke is in place when NinePatch
    // reads it.
    p.end();
    // The first margin set, 34 across and 30 down, is wider than the pill's 2-unit inset plus its
    // 30-unit corner radius; the second set is lopsided, 74 on the left against 20 on the right.
    return UiImageAssets::NinePatch(inner, QMargins(34, 30, 34, 30), QMargins(74, 8, 20, 8));
}

// A round seal: a green ring, a shield with a tick, for the privacy notice's button.
QImage PrivacySeal()
{
    QImage image = Blank(240, 240);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Leaf.darker(130), 8));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(8, 8, 224, 224));
    p.setPen(QPen(Leaf, 6, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(26, 26, 188, 188));
    QPainterPath shield;
    shield.moveTo(120, 58);
    shield.lineTo(170, 76);
    shield.cubicTo(170, 130, 150, 160, 120, 180);
    shield.cubicTo(90, 160, 70, 130, 70, 76);
    shield.closeSubpath();
    p.setPen(QPen(Ink, 5));
    p.setBrush(Leaf);
    p.drawPath(shield);
    p.setPen(QPen(Qt::white, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(96, 118), QPointF(114, 136), QPointF(146, 98)}));
    return image;
}

} // namespace

std::vector<PageImageAssets::Picture> PageImageAssets::All()
{
    return {
        {"consumables/wardrobe_coin_list.png", CoinList()},
        {"consumables/wardrobe_header_status.9.png", HeaderStatus()},
        {"privo_seal.png", PrivacySeal()},
    };
}

std::uintmax_t PageImageAssets::Write(const std::filesystem::path& packageFolder)
{
    std::uintmax_t bytes = 0;
    for (const auto& picture : All()) {
        const auto path = packageFolder / "Parlora" / "Images" / picture.File;
        // Needed for each picture because file names carry their own subfolder, such as
        // "consumables/".
        std::filesystem::create_directories(path.parent_path());
        // A failed save throws at once; pictures saved before it stay on disk and the running byte
        // count is lost.
        if (!picture.Image.save(QString::fromStdString(path.string()), "png"))
            throw std::runtime_error("cannot write " + path.string());
        bytes += std::filesystem::file_size(path);
    }
    return bytes;
}

} // namespace AssetGen
