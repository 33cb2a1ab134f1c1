/*
 * Applies per-channel colour operations to a QImage in place. Each operation first fills four
 * 256-entry tables, one per channel, with its result for every possible byte, capped at 255.
 * ForEachPixel then makes the image premultiplied ARGB32 and rewrites each row's pixels through
 * those tables.
 */
#include "platform/Windows/UI/Xaml/Media/Imaging/WriteableBitmapCustomExtensions.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdint>

namespace Windows::UI::Xaml::Media::Imaging {

namespace {

using ByteTable = std::array<std::uint8_t, 256>;

// Every result of one channel's operation, so each pixel costs four lookups.
template <typename Operation>
ByteTable TableOf(Operation operation)
{
    ByteTable table{};
    for (int value = 0; value < 256; ++value)
        table[value] = static_cast<std::uint8_t>(std::min(operation(value), 255.0));
    return table;
}

// Truncates factor / 255 times the byte: factor 128 maps 200 to 100.39, stored as 100, and factor
// 255 maps each byte to itself.
ByteTable MultiplyTable(int factor)
{
    return TableOf([factor](int value) { return factor / 255.0 * value; });
}

template <typename PixelOperation>
void ForEachPixel(QImage& target, PixelOperation operation)
{
    // The conversion happens before any row is read, so the scan below can treat every pixel as
    // one 32-bit QRgb.
    if (target.format() != QImage::Format_ARGB32_Premultiplied)
        target.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < target.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        std::transform(line, line + target.width(), line, operation);
    }
}

} // namespace

void WriteableBitmapCustomExtensions::Tint(QImage& target, const QColor& tintColor)
{
    const ByteTable red = MultiplyTable(tintColor.red());
    const ByteTable green = MultiplyTable(tintColor.green());
    const ByteTable blue = MultiplyTable(tintColor.blue());
    const ByteTable alpha = MultiplyTable(tintColor.alpha());
    ForEachPixel(target, [&](QRgb pixel) {
        return qRgba(red[qRed(pixel)], green[qGreen(pixel)], blue[qBlue(pixel)], alpha[qAlpha(pixel)]);
    });
}

void WriteableBitmapCustomExtensions::Add(QImage& target, const QColor& addColor)
{
    // The cap in TableOf keeps sums in range: adding 10 to a channel of 250 gives 260, stored as
    // 255.
    const auto adding = [](int amount) { return TableOf([amount](int value) { return double(value + amount); }); };
    const ByteTable red = adding(addColor.red());
    const ByteTable green = adding(addColor.green());
    const ByteTable blue = adding(addColor.blue());
    const int alphaFactor = addColor.alpha();
    const ByteTable alpha = TableOf([alphaFactor](int value) { return double(value * alphaFactor); });
    ForEachPixel(target, [&](QRgb pixel) {
        return qRgba(red[qRed(pixel)], green[qGreen(pixel)], blue[qBlue(pixel)], alpha[qAlpha(pixel)]);
    });
}

} // namespace Windows::UI::Xaml::Media::Imaging
