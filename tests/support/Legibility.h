#pragma once

// How well what is drawn can be read: contrast ratios of colours as the web's
// accessibility guidelines measure them (4.5 to 1 for body text, 3 to 1 for pictures).

#include <QImage>
#include <QRect>
#include <QRgb>

#include <algorithm>
#include <cmath>
#include <map>

namespace TestSupport {

// The relative luminance of a colour, from 0 (black) to 1 (white).
inline double Luminance(QRgb pixel)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

// From 1 (the same) to 21 (black against white).
inline double Contrast(QRgb a, QRgb b)
{
    const double first = Luminance(a);
    const double second = Luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// How far what is drawn in `area` stands out from what lies behind it: the area's most
// common colour is taken as its backdrop (a line of text or an icon covers less of its
// box than the gaps around it), and its strongest pixel is measured against that.
inline double StandOut(const QImage& picture, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y)];
    const QRgb backdrop = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    double best = 1.0;
    for (const auto& [pixel, count] : counts)
        best = std::max(best, Contrast(pixel, backdrop));
    return best;
}

} // namespace TestSupport
